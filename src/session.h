#pragma once
// One client connection, and the context of every statement: current database, schema
// catalogue, backend client, user name and the four per-session options. The translator
// makes one session without a connection and uses it only as that context.
#include <atomic>
#include <boost/asio/deadline_timer.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/io_context_strand.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "bsoncxx/document.h"
#include "bsoncxx/types.h"
#include "mongocxx/client.h"
#include "mongocxx/database.h"
#include "mongocxx/exception.h"
#include "mysql/auth.h"
#include "mysql/buffer.h"
#include "process.h"
#include "response/response.h"
#include "session_options.h"
#include "types.h"

namespace tarnelsql {

class config;
namespace schema {
class schema;
}
namespace query {
class query;
}
namespace mysql::protocol::handshake {
struct login_request;
}

class session : public std::enable_shared_from_this<session> {
public:
    using message_queue_t = std::deque<mysql::buffer::pointer>;

    // Seconds between two reloads of the schema catalogue.
    static constexpr int SCHEMA_REFRESH = 600;
    // A client must complete its login within this time.
    static constexpr std::chrono::seconds LOGIN_TIMEOUT{10};
    // A client that takes longer to accept one packet of an answer is gone: the session ends.
    static constexpr std::chrono::seconds WRITE_TIMEOUT{60};
    // Largest packet body accepted before the login has succeeded.
    static constexpr std::size_t MAX_LOGIN_PACKET = 65536;
    // Capacity of the packet buffer that a session keeps between commands.
    static constexpr std::size_t KEPT_READ_BUFFER = 1 << 20;
    // The database of a login that names none.
    static constexpr const char* DEFAULT_DATABASE = "kxrv__tarnelg";
    // The role of users created for any host.
    static constexpr const char* DEFAULT_ROLE = "tarnelSqlUser";

    // The gateway's session over an accepted connection; start() begins it.
    session(boost::asio::io_context& io, boost::asio::ip::tcp::socket socket, std::shared_ptr<config> config);
    // The translator's session: database and user "test", endpoint "UNITTEST", the
    // catalogue handed in; the socket is never opened.
    session(boost::asio::io_context& io, boost::asio::ip::tcp::socket socket, std::shared_ptr<config> config,
            std::shared_ptr<schema::schema> schema);
    ~session();

    session(const session&) = delete;
    session& operator=(const session&) = delete;

    // Sends the handshake and starts reading; the session must already be held by a
    // shared pointer. Runs on the acceptor's thread: it only starts operations, and the
    // handlers they complete with touch nothing it touches after them.
    void start();
    // Marks the session ended and logs its end line once; queued packets still drain.
    void end(bool error);
    bool ended() const { return _ended; }

    // Makes `db` current, reloads the catalogue and restarts the refresh period. A name the
    // backend cannot hold or does not list, or a failed load, raises and changes nothing.
    void use(const std::string& db);
    // The translator's USE: makes `db` current when the catalogue describes it, else raises
    // MySQL's error; the catalogue stays as loaded.
    void use_described(const std::string& db);
    // The client databases the backend lists, in byte order.
    std::vector<std::string> backend_databases();
    // MySQL's error for a name the backend cannot hold or does not list.
    void check_database(const std::string& db);
    // The catalogue that describes the tables of `db`: the session's own, or without a
    // current database one loaded from `db`'s information schema.
    std::shared_ptr<const schema::schema> schema_of(const std::string& db);
    void refresh_schema();
    // Checks the backend's version until one check has succeeded.
    void verify_backend_version();
    void timer_handler(const boost::system::error_code& ec);

    // A driver error seen while this session used its backend client: after a lost
    // connection the backend login is redone before the next command.
    void backend_failed(const mongocxx::exception& e);

    std::string username() const;
    const std::string& client() const { return _endpoint; }
    // The id the handshake gave this connection, CONNECTION_ID()'s answer.
    std::uint32_t connection_id() const { return _connection_id; }
    // The backend's handle on `name`; "" and "information_schema" mean the current database.
    mongocxx::database database(const std::string& name) const;
    mongocxx::database database() const { return database(_db); }
    const std::string& database_name() const { return _db; }
    // False while the session holds the database of a login that named none.
    bool database_selected() const { return _db != DEFAULT_DATABASE; }
    std::shared_ptr<const schema::schema> schema() const { return _schema; }

    bsoncxx::type get_type_for(const std::string& db, const std::string& collection, const std::string& column) const;

    // The session options a user variable of the same name (in any letter case) sets and reads.
    using option = session_option;
    static option option_named(const std::string& name);
    // A user variable's value, its name in any letter case: a session option's number, or the
    // value SET gave it; nothing (NULL) for one never set.
    optional<bsoncxx::types::value> get_user_var(const std::string& name) const;
    // Keeps a value for a user variable that is no session option.
    void set_user_var(const std::string& name, bsoncxx::types::value value);
    // The session's own value of a system variable: the gateway's version comment, or the
    // one SET gave it (not for the `global` value); nothing where the engine's value stands.
    optional<bsoncxx::types::value> get_system_var(const std::string& name, bool global = false) const;
    // Keeps a session value for a system variable; nothing gives it back its default.
    void set_system_var(const std::string& name, optional<bsoncxx::types::value> value);
    // "TarnelSQL <version>", and "; TarnelW <version>" once the backend's version is known.
    std::string version_comment() const;

    // This session's row of the process list; safe to call from any thread.
    tarnelsql::process process() const;
    std::vector<tarnelsql::process> processlist() const;

    // The backend's user store, on the database "admin" through this session's client.
    // The first document of the reply's array `what`, or an empty document.
    bsoncxx::document::value backend_get_first_result(const std::string& db, bsoncxx::document::view command,
                                                      const std::string& what);
    bsoncxx::document::value backend_get_user(const std::string& username);
    bsoncxx::document::value backend_get_role(const std::string& role);
    void backend_create_role(const std::string& role);
    // What CREATE USER does with a user that exists: refuses it, keeps it (IF NOT EXISTS) or
    // replaces its password and role (OR REPLACE).
    enum class existing_user { refuse, keep, replace };
    // A user who logs in to the gateway and the backend with `password`; `role` "%" means
    // the default role. Only root may create users. False when an existing user was kept.
    bool create_user(const std::string& username, const std::string& password, std::string role,
                     existing_user existing = existing_user::refuse);

    // A note of the statement answered last, as SHOW WARNINGS lists it.
    struct note {
        std::string level;
        int code;
        std::string message;
    };

    // Session options, changed by SET @maxTimeMS and friends.
    std::chrono::milliseconds max_time_ms;
    int tarnelw_optimizer = 1;
    int explicit_order = 0;
    int group_first = 0;

    std::shared_ptr<config> _config;
    const std::uint32_t _connection_id;
    mongocxx::client _client;
    std::string _db;
    // The current statement, kept until its answer has been written.
    std::unique_ptr<query::query> _query;
    response::pointer _response;
    std::shared_ptr<schema::schema> _schema;
    std::string _username;
    std::chrono::steady_clock::time_point _last{};
    boost::asio::ip::tcp::socket _socket;
    boost::asio::io_context::strand _strand;
    boost::asio::deadline_timer _timer;
    boost::asio::steady_timer _login_timer;
    boost::asio::steady_timer _write_timer;
    mysql::buffer::pointer _read_buf;
    bool _authenticated = false;
    message_queue_t _write_msgs;
    std::atomic<bool> _ended{false};
    mysql::buffer::pointer _handshake;
    std::unique_ptr<mysql::protocol::handshake::login_request> _login_request;
    std::string _endpoint;
    bool _backend_version_verified = false;
    // The backend's version text, read when it was verified.
    std::string _backend_version;
    // Values SET gave user and system variables, by their names in lower case.
    std::map<std::string, bsoncxx::types::value> _user_vars;
    std::map<std::string, bsoncxx::types::value> _system_vars;
    // The notes of the statement answered last: every statement but SHOW WARNINGS starts anew.
    std::vector<note> _notes;

private:
    // Raises MySQL's error for an empty database name or one the backend cannot hold.
    static void check_database_name(const std::string& db);

    // Read, dispatch and write cycle.
    void do_read_header();
    void on_header(const boost::system::error_code& ec);
    void do_read_body();
    void on_body(const boost::system::error_code& ec);
    void execute(const mysql::buffer::pointer& request);
    void run_command(const mysql::buffer::pointer& request);
    void execute_command(const mysql::buffer::pointer& request);
    void answer_oversized(const mysql::buffer::pointer& request);
    void send_reply(const mysql::buffer::pointer& request);
    void send_response_buffer();
    void deliver(mysql::buffer::pointer buffer);
    void do_write();
    void on_write(const boost::system::error_code& ec);
    // Closes the connection at once; pending operations complete with errors.
    void close_socket();
    // COM_QUIT: ends the session without an answer.
    void quit();
    // The answer to COM_STATISTICS.
    std::string status_line() const;
    // COM_QUERY: the statement becomes current and answers.
    void execute_query(const std::string& sql);
    // Copies what the process list shows into _activity (on the strand, after a change).
    void note_activity();
    void note_activity(const std::string& info);

    // Login.
    void do_handshake();
    void start_login_timer();
    void handle_authentication();
    response::pointer handle_login_request();
    response::pointer handle_auth_switch_response();
    response::pointer authenticate(const mysql::protocol::handshake::login_request& request,
                                   const mysql::protocol::auth::bytes& auth_data);
    bool check_pw(const std::string& challenge, const mysql::protocol::auth::bytes& auth_data,
                  const std::string& username);
    mysql::protocol::auth::auth_t get_pwhash(const std::string& username);
    bool backend_authenticate(const std::string& username);
    // Redoes the backend login after a lost connection; raises when it fails.
    void renew_backend_login();

    // The next header is read only once the current answer has been written in full.
    bool _read_after_reply = false;
    // A packet of the largest size was read: the packets continuing its payload are skipped.
    bool _continuing = false;
    bool _backend_login_lost = false;
    // COM_QUIT came: the client's closing is the normal end.
    bool _quitting = false;

    // What other sessions' threads read of this one (the process list), behind its own lock:
    // the fields it copies are the strand's alone.
    struct activity {
        std::string user;
        std::string db;
        std::uint64_t query_id = 0;
        bool has_query = false;
        bool responding = false;
        std::string info;
        std::chrono::steady_clock::time_point last{};
    };
    mutable std::mutex _activity_mutex;
    activity _activity;
};

}  // namespace tarnelsql

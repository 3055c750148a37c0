/*
 * Sets up and tears down a client session, switches its database, and keeps its catalogue and
 * process-list row current. A successful use() loads the catalogue, makes the name current and
 * arms a timer on the strand; timer_handler() reloads and arms it again until the session ends.
 * The session's working fields carry no lock and belong to the strand, so process() reads a copy
 * that note_activity() makes under a mutex. Code that changes the user, database, statement or
 * answer must call note_activity() afterwards, or the process list keeps the old state.
 */
#include "session.h"

#include <boost/asio/bind_executor.hpp>
#include <stdexcept>

#include "check.h"
#include "config.h"
#include "exception.h"
#include "log.h"
#include "mongocxx/database.h"
#include "mongocxx/uri.h"
#include "mysql/protocol/handshake.h"
#include "query/collection.h"
#include "query/query.h"
#include "schema/schema.h"
#include "utils/secret_mask.h"
#include "utils/server_version.h"
#include "utils/text.h"

namespace tarnelsql {

namespace {

// Runs in the first member initializer of both constructors, so a missing config is caught before
// anything dereferences it.
std::shared_ptr<config> checked(std::shared_ptr<config> c) {
    QL_CHECK(c, "cannot start a session without config information");
    return c;
}

// A session's client never repeats an operation on a fresh connection by itself, and never
// swaps a connection behind the session's back: a new connection has not seen the session's
// backend login, so the session must notice the loss and log in again first.
mongocxx::uri session_uri(const mongocxx::uri& shared) {
    mongocxx::uri uri(shared);
    uri.set_option("retryReads", false);
    uri.set_option("retryWrites", false);
    // The largest 32-bit value, 2147483647 ms or about 24.8 days: an idle socket is practically
    // never probed and replaced before use.
    uri.set_option("socketCheckIntervalMS", std::int32_t(0x7FFFFFFF));
    return uri;
}

// Connection ids of the gateway's sessions, told to the client in the handshake: one
// for each connection since the start.
std::uint32_t next_connection_id() {
    // Pre-increment on the atomic hands each caller its own new value, starting at 1, even when
    // connections arrive on several threads.
    static std::atomic<std::uint32_t> last{0};
    return ++last;
}

}  // namespace

// Members initialize in declaration order: max_time_ms reads the parameter before _config takes it
// over by move, and _client needs _config already set. Reordering the fields in the class would
// break this.
session::session(boost::asio::io_context& io, boost::asio::ip::tcp::socket socket, std::shared_ptr<config> config)
    : max_time_ms(checked(config)->default_max_time_ms()),
      _config(std::move(config)),
      _connection_id(next_connection_id()),
      _client(session_uri(_config->get_uri())),
      _schema(std::make_shared<schema::schema>()),
      _socket(std::move(socket)),
      _strand(io),
      _timer(io),
      _login_timer(io),
      _write_timer(io),
      _read_buf(std::make_shared<mysql::buffer>()) {
    note_activity();
    _config->new_session(this);
}

// Takes the fixed id 1, so the connection counter does not advance, and shares the caller's
// catalogue. No refresh timer is armed and _read_buf stays null.
session::session(boost::asio::io_context& io, boost::asio::ip::tcp::socket socket, std::shared_ptr<config> config,
                 std::shared_ptr<schema::schema> schema)
    : max_time_ms(checked(config)->default_max_time_ms()),
      _config(std::move(config)),
      _connection_id(1),
      _client(_config->get_uri()),
      _db("test"),
      _schema(std::move(schema)),
      _username("test"),
      _socket(std::move(socket)),
      _strand(io),
      _timer(io),
      _login_timer(io),
      _write_timer(io),
      _endpoint("UNITTEST") {
    note_activity();
    _config->new_session(this);
}

session::~session() {
    boost::system::error_code ignored;
    _timer.cancel(ignored);
    _login_timer.cancel(ignored);
    _write_timer.cancel(ignored);
    _config->close_session(this);
    // The answer goes before the statement it reads from.
    _response.reset();
    // Both are released here while the rest of the session still exists: left to member
    // destruction, later-declared fields such as _schema and _socket would be gone first.
    _query.reset();
    if (_socket.is_open()) _socket.close(ignored);
}

void session::end(bool error) {
    // Only the first call logs; a later one is ignored even if its error flag differs. The flag
    // also makes timer_handler() stop rearming.
    if (_ended.exchange(true)) return;
    if (error) {
        LOG(ERROR) << _endpoint << " session ended: error.";
    } else {
        LOG(INFO) << _endpoint << " session ended.";
    }
    log::flush();
}

void session::use(const std::string& db) {
    check_database(db);
    // The catalogue is loaded first: a failed load leaves database, catalogue and timer as they were.
    _schema->initialize(_client.database(db));
    _db = db;
    boost::system::error_code ignored;
    // The cancelled wait completes with operation_aborted, which timer_handler() ignores. If it
    // had already expired, its handler still reloads, and its expires_from_now cancels the wait
    // armed below, so one wait remains.
    _timer.cancel(ignored);
    _timer.expires_from_now(boost::posix_time::seconds(SCHEMA_REFRESH));
    // A weak pointer keeps a wait of up to 600 seconds from holding a closed session alive.
    std::weak_ptr<session> weak = weak_from_this();
    _timer.async_wait(boost::asio::bind_executor(_strand, [weak](const boost::system::error_code& ec) {
        if (auto self = weak.lock()) self->timer_handler(ec);
    }));
    LOG(INFO) << "Using db " << utils::log_text(_db, utils::log_name_limit);
    note_activity();
}

void session::use_described(const std::string& db) {
    check_database_name(db);
    if (!_schema->has_database(db)) throw unknown_database(db);
    _db = db;
    note_activity();
}

// The explicit length 7 keeps the final NUL in the set of refused characters; without it the text
// would end there. The limit counts bytes: 33 two-byte characters make 66 and are refused.
void session::check_database_name(const std::string& db) {
    if (db.empty()) throw no_database_selected();
    // The backend cannot hold these characters in a database name; MySQL's limit is 64.
    if (db.size() > 64 || db.find_first_of(std::string("/\\. \"$\0", 7)) != std::string::npos)
        throw incorrect_database_name(db);
}

void session::timer_handler(const boost::system::error_code& ec) {
    if (ec == boost::asio::error::operation_aborted || _ended) return;
    // A failed reload keeps the catalogue as it was; the next period tries again.
    try {
        refresh_schema();
    } catch (const std::exception& e) {
        LOG(ERROR) << _endpoint << " schema refresh failed: " << e.what();
        // Only driver errors are passed on; a lost connection then makes the session renew its
        // backend login.
        if (const auto* driver = dynamic_cast<const mongocxx::exception*>(&e)) backend_failed(*driver);
    }
    boost::system::error_code set_error;
    // The error-code overload keeps a timer failure from throwing out of the handler. Refreshing
    // then stops until the next use() arms the timer.
    _timer.expires_from_now(boost::posix_time::seconds(SCHEMA_REFRESH), set_error);
    if (set_error) {
        LOG(ERROR) << _endpoint << " schema refresh timer: " << set_error.message();
        return;
    }
    std::weak_ptr<session> weak = weak_from_this();
    _timer.async_wait(boost::asio::bind_executor(_strand, [weak](const boost::system::error_code& wait_ec) {
        if (auto self = weak.lock()) self->timer_handler(wait_ec);
    }));
}

void session::refresh_schema() { _schema->initialize(database()); }

void session::verify_backend_version() {
    if (_backend_version_verified) return;
    _backend_version = utils::verify_tarneld_version(database());
    _backend_version_verified = true;
}

void session::backend_failed(const mongocxx::exception& e) {
    if (mongocxx::is_connection_error(e)) _backend_login_lost = true;
}

// _username is filled from the login request before the password is checked, so the name is
// withheld until the login has succeeded.
std::string session::username() const { return _authenticated ? _username : std::string(); }

mongocxx::database session::database(const std::string& name) const {
    return _client.database(query::backend_db(name, _db));
}

bsoncxx::type session::get_type_for(const std::string& db, const std::string& collection,
                                    const std::string& column) const {
    return _schema->get_type(db, collection, column);
}

tarnelsql::process session::process() const {
    tarnelsql::process row{};
    const auto hosts = _config->get_uri().hosts();
    if (!hosts.empty()) row.host = hosts.front().name + ":" + std::to_string(hosts.front().port);
    // The lock covers only the copied activity. Time is cut to whole seconds: 3.9 gives 3.
    std::lock_guard<std::mutex> lock(_activity_mutex);
    row.user = _activity.user;
    row.db = _activity.db;
    row.time = static_cast<int>(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - _activity.last).count());
    if (_activity.has_query) {
        row.id = _activity.query_id;
        row.command = "Query";
        row.state = _activity.responding ? "Query sent. Waiting for response data" : "";
        row.info = _activity.info;
    } else {
        row.id = 0;
        row.command = "Sleep";
    }
    row.progress = 0.0;
    return row;
}

void session::note_activity() {
    std::lock_guard<std::mutex> lock(_activity_mutex);
    _activity.user = _username;
    _activity.db = _db;
    _activity.last = _last;
    _activity.has_query = _query != nullptr;
    _activity.query_id = _query ? _query->get_id() : 0;
    _activity.responding = _query && _response;
    // Shown to other users: passwords in the text are masked.
    _activity.info = _query ? utils::mask_passwords(_query->get_sql()) : std::string();
}

// For work without a statement object: the id is 0, and user and database stay as last noted.
void session::note_activity(const std::string& info) {
    std::lock_guard<std::mutex> lock(_activity_mutex);
    _activity.last = _last;
    _activity.has_query = true;
    _activity.query_id = 0;
    _activity.responding = false;
    _activity.info = utils::mask_passwords(info);
}

std::vector<tarnelsql::process> session::processlist() const { return _config->processlist(); }

std::vector<tarnelsql::process> config::processlist() const {
    // Each process() call locks only its own session, so the rows are not a snapshot of one
    // instant.
    return collect([](const session& s) { return s.process(); });
}

}  // namespace tarnelsql

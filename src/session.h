#pragma once
// One client connection, and the context of every statement: current database, schema
// catalogue, backend client, user name and the four per-session options. The translator
// makes one session without a connection and uses it only as that context.
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <chrono>
#include <memory>
#include <string>

#include "bsoncxx/types.h"
#include "mongocxx/client.h"
#include "mongocxx/database.h"
#include "process.h"

namespace tarnelsql {

class config;
namespace schema {
class schema;
}

class session : public std::enable_shared_from_this<session> {
public:
    // Seconds between two reloads of the schema catalogue.
    static constexpr int SCHEMA_REFRESH = 600;

    // The translator's session: database and user "test", endpoint "UNITTEST", the
    // catalogue handed in; the socket is never opened.
    session(boost::asio::io_context& io, boost::asio::ip::tcp::socket socket, std::shared_ptr<config> config,
            std::shared_ptr<schema::schema> schema);
    ~session();

    session(const session&) = delete;
    session& operator=(const session&) = delete;

    std::string username() const;
    std::string client() const { return _endpoint; }
    // The backend's handle on `name`; "" and "information_schema" mean the current database.
    mongocxx::database database(const std::string& name) const;
    mongocxx::database database() const { return database(_db); }
    std::string database_name() const { return _db; }
    std::shared_ptr<const schema::schema> schema() const { return _schema; }

    bsoncxx::type get_type_for(const std::string& db, const std::string& collection, const std::string& column) const;
    // The decimal text of a session option by its exact name, "" for any other name.
    std::string get_user_var(const std::string& name) const;
    // "1" for auto_increment_increment in any case, "" for every other name.
    std::string get_system_var(const std::string& name) const;

    tarnelsql::process process() const;
    std::vector<tarnelsql::process> processlist() const;

    // Session options, changed by SET @maxTimeMS and friends.
    std::chrono::milliseconds max_time_ms;
    int tarnelw_optimizer = 1;
    int explicit_order = 0;
    int group_first = 0;

    std::shared_ptr<config> _config;
    mongocxx::client _client;
    std::string _db;
    std::shared_ptr<schema::schema> _schema;
    std::string _username;
    bool _authenticated = false;
    std::chrono::steady_clock::time_point _last{};
    boost::asio::ip::tcp::socket _socket;
    std::string _endpoint;
};

}  // namespace tarnelsql

#include "session.h"

#include <boost/algorithm/string/predicate.hpp>
#include <stdexcept>

#include "config.h"
#include "log.h"
#include "mongocxx/uri.h"
#include "schema/schema.h"

namespace tarnelsql {

namespace {

std::shared_ptr<config> checked(std::shared_ptr<config> c) {
    if (!c) throw std::logic_error("cannot start a session without config information");
    return c;
}

}  // namespace

session::session(boost::asio::io_context&, boost::asio::ip::tcp::socket socket, std::shared_ptr<config> config,
                 std::shared_ptr<schema::schema> schema)
    : max_time_ms(checked(config)->default_max_time_ms()),
      _config(std::move(config)),
      _client(_config->get_uri()),
      _db("test"),
      _schema(std::move(schema)),
      _username("test"),
      _socket(std::move(socket)),
      _endpoint("UNITTEST") {
    _config->new_session(this);
}

session::~session() {
    _config->close_session(this);
    boost::system::error_code ignored;
    if (_socket.is_open()) _socket.close(ignored);
}

std::string session::username() const { return _authenticated ? _username : std::string(); }

mongocxx::database session::database(const std::string& name) const {
    if (name.empty() || name == "information_schema") return _client.database(_db);
    return _client.database(name);
}

bsoncxx::type session::get_type_for(const std::string& db, const std::string& collection,
                                    const std::string& column) const {
    return _schema->get_type(db, collection, column);
}

std::string session::get_user_var(const std::string& name) const {
    if (name == "maxTimeMS") return std::to_string(max_time_ms.count());
    if (name == "tarnelwOptimizer") return std::to_string(tarnelw_optimizer);
    if (name == "explicitTableOrder") return std::to_string(explicit_order);
    if (name == "groupFirst") return std::to_string(group_first);
    return {};
}

std::string session::get_system_var(const std::string& name) const {
    return boost::iequals(name, "auto_increment_increment") ? "1" : "";
}

tarnelsql::process session::process() const {
    tarnelsql::process row{};
    row.user = _username;
    const auto hosts = _client.uri().hosts();
    if (!hosts.empty()) row.host = hosts.front().name + ":" + std::to_string(hosts.front().port);
    row.db = _db;
    row.time = static_cast<int>(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - _last).count());
    row.id = 0;
    row.command = "Sleep";
    row.progress = 0.0;
    return row;
}

std::vector<tarnelsql::process> session::processlist() const { return _config->processlist(); }

std::vector<tarnelsql::process> config::processlist() const {
    return collect([](const session& s) { return s.process(); });
}

}  // namespace tarnelsql

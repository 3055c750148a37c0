#include "config.h"

#include <mongoc/mongoc.h>

#include <memory>
#include <stdexcept>

#include "log.h"
#include "utils/uri.h"

namespace tarnelsql {

config::config() { set_uri("mongodb://localhost:27117"); }

config::config(const args& options) : _args(options) { set_uri(utils::manipulate_uri(options.uri)); }

void config::set_uri(const std::string& uri) {
    bson_error_t error;
    std::unique_ptr<mongoc_uri_t, decltype(&mongoc_uri_destroy)> parsed(
        mongoc_uri_new_with_error(uri.c_str(), &error), &mongoc_uri_destroy);
    if (!parsed) throw std::runtime_error(std::string("Invalid connection string: ") + error.message);
    const char* db = mongoc_uri_get_database(parsed.get());
    _database = db ? db : "";
    _uri = uri;
}

void config::new_session(session* s) {
    std::lock_guard<std::mutex> lock(_mutex);
    if (!s) LOG(FATAL) << "Check failed: [s] cannot register a null session";
    _sessions.insert(s);
}

void config::close_session(session* s) {
    std::lock_guard<std::mutex> lock(_mutex);
    if (!s) LOG(FATAL) << "Check failed: [s] cannot close a null session";
    if (_sessions.empty()) return;
    if (_sessions.erase(s) != 1)
        LOG(FATAL) << "Check failed: [_sessions.erase(s) == 1] session to close was not found in session list";
}

}  // namespace tarnelsql

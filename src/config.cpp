#include "config.h"

#include "log.h"
#include "utils/uri.h"

namespace tarnelsql {

config::config() { set_uri("mongodb://localhost:27117"); }

config::config(const args& options) : _args(options) { set_uri(utils::manipulate_uri(options.uri)); }

void config::set_uri(const std::string& uri) {
    _uri = mongocxx::uri(uri);
    _database = _uri.database();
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

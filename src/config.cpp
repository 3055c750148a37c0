#include "config.h"

#include <algorithm>
#include <cstdint>

#include "check.h"
#include "log.h"
#include "utils/uri.h"

namespace tarnelsql {

config::config() { set_uri("mongodb://localhost:27117"); }

config::config(const args& options) : _args(options) {
    set_uri(utils::manipulate_uri(options.uri));
    set_default_timeouts();
}

void config::set_default_timeouts() {
    // Without limits a stalled backend holds a worker thread, and every client waiting for
    // it, for minutes. What the connection string sets is kept.
    const auto set_default = [this](const char* name, std::int64_t ms) {
        if (_uri.has_option(name)) return;
        _uri.set_option(name, static_cast<std::int32_t>(std::min<std::int64_t>(ms, INT32_MAX)));
    };
    set_default("serverSelectionTimeoutMS", BACKEND_WAIT_MS);
    set_default("connectTimeoutMS", BACKEND_WAIT_MS);
    // A statement may take its time limit; a backend silent for longer than that has stalled.
    set_default("socketTimeoutMS", std::int64_t(_args.max_time_ms) + BACKEND_WAIT_MS);
}

void config::set_uri(const std::string& uri) {
    _uri = mongocxx::uri(uri);
    _database = _uri.database();
}

std::size_t config::session_count() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _sessions.size();
}

void config::new_session(session* s) {
    std::lock_guard<std::mutex> lock(_mutex);
    QL_FATAL_CHECK(s, "cannot register a null session");
    _sessions.insert(s);
}

void config::close_session(session* s) {
    std::lock_guard<std::mutex> lock(_mutex);
    QL_FATAL_CHECK(s, "cannot close a null session");
    if (_sessions.empty()) return;
    QL_FATAL_CHECK(_sessions.erase(s) == 1, "session to close was not found in session list");
}

}  // namespace tarnelsql

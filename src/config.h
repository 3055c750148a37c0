#pragma once
// The one configuration object of a process, shared by the entry point and every session:
// the backend connection string, the registry of live sessions and the gateway's options.
#include <chrono>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "args.h"
#include "backend_outage.h"
#include "mongocxx/uri.h"
#include "process.h"

namespace tarnelsql {

class session;

class config {
public:
    // The translator's: a server on the local machine, options at their defaults.
    config();
    // The gateway's: the connection string of "uri" after rewriting. Throws
    // std::runtime_error when the driver refuses the connection string.
    explicit config(const args& options);

    config(const config&) = delete;
    config& operator=(const config&) = delete;

    // The connection string, as the driver's client is made from it.
    const mongocxx::uri& get_uri() const { return _uri; }
    const std::string& get_root_pwhash() const { return _args.root_pwhash; }
    // The database the connection string names, or the empty text.
    std::string database() const { return _database; }
    std::chrono::milliseconds default_max_time_ms() const { return std::chrono::milliseconds(_args.max_time_ms); }

    // What the logins know of a backend that failed to answer one of them.
    backend_outage& login_outage() { return _login_outage; }

    void new_session(session* s);
    void close_session(session* s);
    std::size_t session_count() const;
    // When this configuration, and with it the gateway, started.
    std::chrono::steady_clock::time_point started() const { return _started; }

    // One row per live session (session::process()), in ascending order of session address;
    // defined beside the session.
    std::vector<process> processlist() const;

    // Calls `row(session)` for every live session in ascending order of address while the
    // registry is locked, so no session can finish unregistering meanwhile.
    template <typename Row>
    std::vector<process> collect(Row row) const {
        std::lock_guard<std::mutex> lock(_mutex);
        std::vector<process> rows;
        rows.reserve(_sessions.size());
        for (const session* s : _sessions) rows.push_back(row(*s));
        return rows;
    }

    // How long the driver waits for the backend to be found or to connect; the socket
    // timeout is the statements' time limit plus this.
    static constexpr std::int64_t BACKEND_WAIT_MS = 5000;

private:
    void set_uri(const std::string& uri);
    // The driver's timeouts that the connection string leaves unset.
    void set_default_timeouts();

    mongocxx::uri _uri;
    std::string _database;
    std::set<session*> _sessions;
    const std::chrono::steady_clock::time_point _started = std::chrono::steady_clock::now();
    mutable std::mutex _mutex;
    args _args;
    backend_outage _login_outage;
};

}  // namespace tarnelsql

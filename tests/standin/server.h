#pragma once
// The listening socket on 127.0.0.1 and one thread per client connection.
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "command_handler.h"

namespace standin {

struct server_limits {
    std::chrono::seconds _max_time{600};   // total running time
    std::chrono::seconds _idle_time{120};  // time without any message
};

class server {
public:
    // Binds 127.0.0.1:`port` (0: a free port) and listens; throws std::runtime_error.
    server(command_handler& handler, int port);
    ~server();
    server(const server&) = delete;
    server& operator=(const server&) = delete;

    int port() const { return _port; }

    // Serves until `stop_requested` answers true or a limit runs out, then closes every
    // connection and returns.
    void run(const server_limits& limits, const std::function<bool()>& stop_requested);

private:
    void serve_connection(int fd, int64_t id);
    bool read_exact(int fd, uint8_t* data, size_t size);
    void touch();

    command_handler& _handler;
    int _listen_fd = -1;
    int _port = 0;
    std::atomic<bool> _stopping{false};
    std::atomic<int64_t> _last_activity_ms{0};
    std::atomic<int32_t> _next_request_id{1};
    // A connection's thread; `done` is set as it returns, so the accept loop can join it.
    struct connection_thread {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    // Joins the threads whose connections have ended, so long runs keep no dead threads.
    void join_finished();

    std::vector<connection_thread> _threads;
};

}  // namespace standin

#pragma once
// The gateway's listening side: an acceptor on 127.0.0.1 with its own thread, one session per
// connection, and the worker threads that run every session's handlers.
#include <atomic>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <chrono>
#include <memory>

namespace tarnelsql {

class config;

namespace gateway {

class server {
public:
    // Listens on 127.0.0.1:`port`; throws boost::system::system_error when it cannot.
    server(std::shared_ptr<config> configuration, int port);

    // Runs `threads` workers until SIGINT, SIGTERM or SIGHUP arrives, then stops them.
    void run(int threads);
    unsigned short port() const { return _acceptor.local_endpoint().port(); }

private:
    // Pause after an accept that failed for want of descriptors or memory, and the shortest
    // time between two log lines about it.
    static constexpr std::chrono::milliseconds ACCEPT_PAUSE{100};
    static constexpr std::chrono::seconds ACCEPT_LOG_INTERVAL{10};

    void do_accept();
    static bool out_of_resources(const boost::system::error_code& ec);
    // Logs the failure unless a line was written within the interval; counts it either way.
    void note_accept_failure(const boost::system::error_code& ec);

    std::shared_ptr<config> _config;
    boost::asio::io_context _io;
    // Accepting and greeting run on a thread of their own: workers held by a slow backend do
    // not hold the greeting of a new client.
    boost::asio::io_context _accept_io;
    boost::asio::ip::tcp::acceptor _acceptor;
    boost::asio::signal_set _signals;
    std::atomic<bool> _stopping{false};
    boost::asio::steady_timer _accept_pause;
    // Touched only by the accept handler, of which one runs at a time.
    std::chrono::steady_clock::time_point _accept_failure_logged{};
    long _accept_failures_unlogged = 0;
};

}  // namespace gateway
}  // namespace tarnelsql

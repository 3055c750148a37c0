#pragma once
// The gateway's listening side: an acceptor on 127.0.0.1, one session per connection, and
// the worker threads that run every session's handlers.
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/signal_set.hpp>
#include <atomic>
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
    void do_accept();

    std::shared_ptr<config> _config;
    boost::asio::io_context _io;
    boost::asio::ip::tcp::acceptor _acceptor;
    boost::asio::signal_set _signals;
    std::atomic<bool> _stopping{false};
};

}  // namespace gateway
}  // namespace tarnelsql

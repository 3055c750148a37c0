#include "gateway/server.h"

#include <thread>
#include <vector>

#include "log.h"
#include "mysql/library.h"
#include "session.h"

namespace tarnelsql::gateway {

server::server(std::shared_ptr<config> configuration, int port)
    : _config(std::move(configuration)),
      _acceptor(_io, boost::asio::ip::tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"),
                                                    static_cast<unsigned short>(port))),
      _signals(_io, SIGINT, SIGTERM, SIGHUP) {}

void server::do_accept() {
    _acceptor.async_accept([this](const boost::system::error_code& ec, boost::asio::ip::tcp::socket socket) {
        // Closed by the shutdown: a new accept would fail at once, over and over.
        if (ec == boost::asio::error::operation_aborted || _stopping) return;
        if (!ec) {
            try {
                auto s = std::make_shared<session>(_io, std::move(socket), _config);
                s->start();
            } catch (const std::exception& e) {
                // The peer may already be gone; the session is dropped and the gateway goes on.
                LOG(ERROR) << "Cannot start a session: " << e.what();
            }
        } else {
            LOG(ERROR) << "Accept failed: " << ec.message();
        }
        do_accept();
    });
}

void server::run(int threads) {
    _signals.async_wait([this](const boost::system::error_code& ec, int signo) {
        if (ec) return;
        LOG(INFO) << "Signal " << signo << " received, shutting down";
        _stopping = true;
        boost::system::error_code ignored;
        _acceptor.close(ignored);
        _io.stop();
    });
    do_accept();
    LOG(INFO) << "Listening on 127.0.0.1:" << port();
    log::flush();

    std::vector<std::thread> workers;
    for (int i = 0; i < threads; ++i) {
        workers.emplace_back([this, i] {
            mysql::library::init_thread();
            log::set_thread_name("worker-" + std::to_string(i));
            try {
                _io.run();
            } catch (const std::exception& e) {
                LOG(ERROR) << "Worker ended by an error: " << e.what();
                _io.stop();
            }
            mysql::library::end_thread();
        });
    }
    for (std::thread& worker : workers) worker.join();
    // Sessions still pending are destroyed with their handlers, here on the main thread.
    _io.restart();
    _io.poll();
}

}  // namespace tarnelsql::gateway

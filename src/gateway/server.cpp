#include "gateway/server.h"

#include <malloc.h>

#include <cerrno>
#include <thread>
#include <vector>

#include "log.h"
#include "mysql/library.h"
#include "session.h"

namespace tarnelsql::gateway {

server::server(std::shared_ptr<config> configuration, int port)
    : _config(std::move(configuration)),
      _acceptor(_accept_io, boost::asio::ip::tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"),
                                                           static_cast<unsigned short>(port))),
      _signals(_io, SIGINT, SIGTERM, SIGHUP),
      _accept_pause(_accept_io) {
    // Blocks as large as a big packet come from the system and go back to it when freed; the
    // allocator would otherwise keep them in a worker's arena for the life of the process.
    ::mallopt(M_MMAP_THRESHOLD, static_cast<int>(session::KEPT_READ_BUFFER));
}

void server::do_accept() {
    // The session's socket belongs to the workers; its greeting is sent from here.
    _acceptor.async_accept(_io, [this](const boost::system::error_code& ec, boost::asio::ip::tcp::socket socket) {
        // Ended by the shutdown: a new accept would fail at once, over and over.
        if (ec == boost::asio::error::operation_aborted || _stopping) return;
        if (!ec) {
            try {
                auto s = std::make_shared<session>(_io, std::move(socket), _config);
                s->start();
            } catch (const std::exception& e) {
                // The peer may already be gone; the session is dropped and the gateway goes on.
                LOG(ERROR) << "Cannot start a session: " << e.what();
            }
        } else if (out_of_resources(ec)) {
            // Accepting again at once would spin; the open sessions go on being served meanwhile.
            note_accept_failure(ec);
            _accept_pause.expires_after(ACCEPT_PAUSE);
            _accept_pause.async_wait([this](const boost::system::error_code& wait_ec) {
                if (!wait_ec && !_stopping) do_accept();
            });
            return;
        } else {
            LOG(ERROR) << "Accept failed: " << ec.message();
        }
        do_accept();
    });
}

bool server::out_of_resources(const boost::system::error_code& ec) {
    return ec == boost::asio::error::no_descriptors || ec == boost::asio::error::no_buffer_space ||
           ec == boost::asio::error::no_memory ||
           ec == boost::system::error_code(ENFILE, boost::system::system_category());
}

void server::note_accept_failure(const boost::system::error_code& ec) {
    const auto now = std::chrono::steady_clock::now();
    if (_accept_failure_logged != std::chrono::steady_clock::time_point{} &&
        now - _accept_failure_logged < ACCEPT_LOG_INTERVAL) {
        ++_accept_failures_unlogged;
        return;
    }
    std::string unlogged;
    if (_accept_failures_unlogged > 0)
        unlogged = " (" + std::to_string(_accept_failures_unlogged) + " more since the last line)";
    LOG(ERROR) << "Accept failed: " << ec.message() << unlogged << "; accepting again in " << ACCEPT_PAUSE.count()
               << " ms";
    log::flush();
    _accept_failure_logged = now;
    _accept_failures_unlogged = 0;
}

void server::run(int threads) {
    _signals.async_wait([this](const boost::system::error_code& ec, int signo) {
        if (ec) return;
        LOG(INFO) << "Signal " << signo << " received, shutting down";
        _stopping = true;
        _accept_io.stop();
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
    std::thread acceptor([this] {
        log::set_thread_name("acceptor");
        try {
            _accept_io.run();
        } catch (const std::exception& e) {
            LOG(ERROR) << "Acceptor ended by an error: " << e.what();
            _accept_io.stop();
            _io.stop();
        }
    });
    for (std::thread& worker : workers) worker.join();
    _accept_io.stop();
    acceptor.join();
    boost::system::error_code ignored;
    _acceptor.close(ignored);
    // Sessions still pending are destroyed with their handlers, here on the main thread.
    _io.restart();
    _io.poll();
}

}  // namespace tarnelsql::gateway

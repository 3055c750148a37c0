#include "server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <stdexcept>

#include "wire.h"

namespace standin {
namespace {

// How often blocked reads and the accept loop look at the stop flag and the limits.
constexpr int poll_interval_ms = 100;

int64_t now_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool send_all(int fd, const std::string& data) {
    size_t sent = 0;
    while (sent < data.size()) {
        ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

std::runtime_error socket_error(const std::string& what) {
    return std::runtime_error(what + ": " + std::strerror(errno));
}

}  // namespace

server::server(command_handler& handler, int port) : _handler(handler) {
    _listen_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (_listen_fd < 0) throw socket_error("socket");
    int yes = 1;
    ::setsockopt(_listen_fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (::bind(_listen_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) < 0) {
        ::close(_listen_fd);
        throw socket_error("bind 127.0.0.1:" + std::to_string(port));
    }
    if (::listen(_listen_fd, 64) < 0) {
        ::close(_listen_fd);
        throw socket_error("listen");
    }
    socklen_t length = sizeof address;
    ::getsockname(_listen_fd, reinterpret_cast<sockaddr*>(&address), &length);
    _port = ntohs(address.sin_port);
}

server::~server() {
    _stopping = true;
    for (connection_thread& connection : _threads) connection.thread.join();
    if (_listen_fd >= 0) ::close(_listen_fd);
}

void server::join_finished() {
    for (auto it = _threads.begin(); it != _threads.end();) {
        if (it->done->load()) {
            it->thread.join();
            it = _threads.erase(it);
        } else {
            ++it;
        }
    }
}

void server::touch() { _last_activity_ms = now_ms(); }

void server::run(const server_limits& limits, const std::function<bool()>& stop_requested) {
    int64_t started = now_ms();
    touch();
    int64_t next_connection_id = 1;
    while (!stop_requested()) {
        int64_t now = now_ms();
        if (now - started >= limits._max_time.count() * 1000) {
            std::cerr << "tarnelw_standin: time limit reached, stopping\n";
            break;
        }
        if (now - _last_activity_ms >= limits._idle_time.count() * 1000) {
            std::cerr << "tarnelw_standin: idle limit reached, stopping\n";
            break;
        }
        join_finished();
        pollfd waiting{_listen_fd, POLLIN, 0};
        if (::poll(&waiting, 1, poll_interval_ms) <= 0) continue;
        int fd = ::accept4(_listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        touch();
        int64_t id = next_connection_id++;
        auto done = std::make_shared<std::atomic<bool>>(false);
        std::thread thread([this, fd, id, done] {
            serve_connection(fd, id);
            done->store(true);
        });
        _threads.push_back({std::move(thread), std::move(done)});
    }
    _stopping = true;
    for (connection_thread& connection : _threads) connection.thread.join();
    _threads.clear();
}

bool server::read_exact(int fd, uint8_t* data, size_t size) {
    size_t done = 0;
    while (done < size) {
        if (_stopping) return false;
        pollfd waiting{fd, POLLIN, 0};
        int ready = ::poll(&waiting, 1, poll_interval_ms);
        if (ready < 0 && errno != EINTR) return false;
        if (ready <= 0) continue;
        ssize_t n = ::recv(fd, data + done, size - done, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

void server::serve_connection(int fd, int64_t id) {
    connection_state connection;
    connection._id = id;
    std::vector<uint8_t> buffer(header_size);
    while (read_exact(fd, buffer.data(), header_size)) {
        message_header header = parse_header(buffer.data());
        if (header.length <= static_cast<int32_t>(header_size) || header.length > max_message_size) {
            std::cerr << "tarnelw_standin: bad message length " << header.length << "\n";
            break;
        }
        size_t size = static_cast<size_t>(header.length) - header_size;
        buffer.resize(std::max(size, header_size));
        if (!read_exact(fd, buffer.data(), size)) break;
        touch();
        request message;
        try {
            message = parse_request(header, buffer.data(), size);
        } catch (const std::exception& error) {
            std::cerr << "tarnelw_standin: " << error.what() << "\n";
            break;
        }
        document reply = _handler.handle(connection, message.database, message.body.get());
        if (connection._disconnect) break;
        if (message.more_to_come) continue;
        int32_t reply_id = _next_request_id++;
        std::string bytes = message.legacy ? build_op_reply(reply_id, header.request_id, reply.get())
                                           : build_op_msg(reply_id, header.request_id, reply.get());
        if (!send_all(fd, bytes)) break;
    }
    ::close(fd);
}

}  // namespace standin

/*
 * Speaks the MySQL wire protocol over one blocking loopback socket, so a test decides the bytes
 * and packet numbers itself. Sending goes from send_packet, which adds the header, to send_raw;
 * reading goes from read_packet to read_exact. read_handshake must run before a login is built,
 * because it stores the scramble that login_body mixes into the password proof. Connect and send
 * failures throw, while a failed read gives an empty optional.
 */
#include "raw_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "mysql/auth.h"

namespace gateway_test {

namespace auth = tarnelsql::mysql::protocol::auth;

uint16_t packet::error_code() const {
    // Little-endian after the 0xFF byte: 0x15 0x04 gives 0x0415, which is 1045. A body too short
    // to hold a code gives 0.
    if (body.size() < 3) return 0;
    return static_cast<uint16_t>(static_cast<uint8_t>(body[1]) | static_cast<uint8_t>(body[2]) << 8);
}

std::string packet::error_text() const {
    // The state starts at 4, behind the 0xFF byte, the two code bytes and the '#' marker.
    if (body.size() < 9) return {};
    return "(" + body.substr(4, 5) + ") " + body.substr(9);
}

raw_client::raw_client(int port, int read_seconds) {
    _fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (_fd < 0) throw std::runtime_error("socket failed");
    // A recv that waits longer fails with EAGAIN, which read_packet reports just like a closed
    // connection.
    timeval timeout{read_seconds, 0};
    ::setsockopt(_fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The destructor does not run when a constructor throws, so the descriptor is closed here.
    if (::connect(_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(_fd);
        throw std::runtime_error("connect failed");
    }
}

raw_client::~raw_client() {
    if (_fd >= 0) ::close(_fd);
}

void raw_client::send_raw(const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error; otherwise SIGPIPE could
        // end the test process.
        const ssize_t n = ::send(_fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) throw std::runtime_error("send failed");
        sent += static_cast<std::size_t>(n);
    }
}

// The length field has 24 bits and nothing is split here: a caller sends a payload of 0xFFFFFF
// bytes or more as several packets.
void raw_client::send_packet(uint8_t seq, const std::string& body) {
    std::string header(4, '\0');
    header[0] = static_cast<char>(body.size() & 0xFF);
    header[1] = static_cast<char>((body.size() >> 8) & 0xFF);
    header[2] = static_cast<char>((body.size() >> 16) & 0xFF);
    header[3] = static_cast<char>(seq);
    send_raw(header + body);
}

bool raw_client::read_exact(char* data, std::size_t size) {
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::recv(_fd, data + got, size - got, 0);
        if (n <= 0) return false;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

std::optional<packet> raw_client::read_packet() {
    char header[4];
    if (!read_exact(header, 4)) return std::nullopt;
    // The casts stop a signed char from sign-extending. Bytes 01 00 01 give 1 + 65536 = 65537.
    const std::size_t length = static_cast<uint8_t>(header[0]) | static_cast<uint8_t>(header[1]) << 8 |
                               static_cast<std::size_t>(static_cast<uint8_t>(header[2])) << 16;
    packet p;
    p.seq = static_cast<uint8_t>(header[3]);
    p.body.resize(length);
    if (length > 0 && !read_exact(p.body.data(), length)) return std::nullopt;
    return p;
}

bool raw_client::closed_by_server() {
    char byte;
    // Any byte that arrives is consumed, so packet framing is lost after a false result. A timeout
    // counts as still open, a reset as closed.
    const ssize_t n = ::recv(_fd, &byte, 1, 0);
    if (n == 0) return true;
    return n < 0 && errno != EAGAIN && errno != EWOULDBLOCK;
}

void raw_client::shutdown_write() { ::shutdown(_fd, SHUT_WR); }

std::string raw_client::read_handshake() {
    const auto greeting = read_packet();
    if (!greeting || greeting->kind() != 10) throw std::runtime_error("no handshake");
    const std::string& b = greeting->body;
    std::size_t pos = b.find('\0', 1) + 1 + 4;  // server version, connection id
    _scramble = b.substr(pos, 8);
    // Skips the first scramble part, filler, low capabilities, character set, status, high
    // capabilities, scramble length and reserved bytes: 27 in all. The other 12 scramble bytes
    // follow.
    pos += 8 + 1 + 2 + 1 + 2 + 2 + 1 + 10;
    _scramble += b.substr(pos, 12);
    return _scramble;
}

// SHA1(password) XOR SHA1(scramble + SHA1(SHA1(password))). A server that keeps only the double
// hash can undo the XOR and hash the result to check it.
std::string raw_client::native_response(const std::string& scramble, const std::string& password) {
    const auth::sha1_t stage1 = auth::sha1(password);
    const auth::sha1_t stage2 = auth::sha1(stage1);
    std::string salted = scramble.substr(0, 20);
    salted.append(stage2.begin(), stage2.end());
    const auth::sha1_t mix = auth::sha1(salted);
    std::string out(20, '\0');
    for (std::size_t i = 0; i < 20; ++i) out[i] = static_cast<char>(stage1[i] ^ mix[i]);
    return out;
}

void raw_client::send_login(const std::string& user, const std::string& password, const std::string& plugin,
                            bool empty_auth) {
    send_packet(1, login_body(user, password, plugin, empty_auth));
}

std::string raw_client::login_body(const std::string& user, const std::string& password, const std::string& plugin,
                                   bool empty_auth) const {
    // long password, protocol 4.1, transactions, secure connection, plugin auth
    const uint32_t caps = 1 | 512 | 8192 | 32768 | 524288;
    std::string body;
    for (int i = 0; i < 4; ++i) body += static_cast<char>((caps >> (8 * i)) & 0xFF);
    body += std::string("\x00\x00\x00\x01", 4);
    body += static_cast<char>(33);
    body += std::string(23, '\0');
    body += user + '\0';
    const std::string answer = empty_auth ? std::string() : native_response(_scramble, password);
    // One length byte precedes the proof: 20 normally, 0 for empty_auth.
    body += static_cast<char>(answer.size());
    body += answer;
    body += plugin + '\0';
    return body;
}

bool raw_client::login(const std::string& user, const std::string& password) {
    read_handshake();
    send_login(user, password);
    const auto answer = read_packet();
    return answer && answer->kind() == 0;
}

std::string raw_client::local_endpoint() const {
    sockaddr_in address{};
    socklen_t size = sizeof address;
    ::getsockname(_fd, reinterpret_cast<sockaddr*>(&address), &size);
    return "127.0.0.1:" + std::to_string(ntohs(address.sin_port));
}

}  // namespace gateway_test

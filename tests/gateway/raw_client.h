#pragma once
// A MySQL client written by hand, for the packets a real client never sends.
#include <cstdint>
#include <optional>
#include <string>

namespace gateway_test {

struct packet {
    uint8_t seq = 0;
    std::string body;
    // 0x00 OK, 0xFE EOF or switch, 0xFF ERR.
    uint8_t kind() const { return body.empty() ? 0 : static_cast<uint8_t>(body[0]); }
    uint16_t error_code() const;
    // The SQL state and message of an ERR packet: "(TLX15) ...".
    std::string error_text() const;
};

class raw_client {
public:
    // Connects to 127.0.0.1:`port`; reads wait at most `read_seconds`.
    explicit raw_client(int port, int read_seconds = 15);
    ~raw_client();
    raw_client(const raw_client&) = delete;
    raw_client& operator=(const raw_client&) = delete;

    void send_raw(const std::string& bytes);
    void send_packet(uint8_t seq, const std::string& body);
    void send_command(uint8_t command, const std::string& payload = "") {
        send_packet(0, std::string(1, static_cast<char>(command)) + payload);
    }
    // The next packet, or nothing when the server closed the connection.
    std::optional<packet> read_packet();
    // True when the server closes the connection before sending anything more.
    bool closed_by_server();
    void shutdown_write();

    // Reads the handshake and keeps its scramble.
    std::string read_handshake();
    // The login request for `user` with the native-password answer to the scramble.
    void send_login(const std::string& user, const std::string& password,
                    const std::string& plugin = "mysql_native_password", bool empty_auth = false);
    // The body of that login request.
    std::string login_body(const std::string& user, const std::string& password,
                           const std::string& plugin = "mysql_native_password", bool empty_auth = false) const;
    // Handshake and login; true when the answer is OK.
    bool login(const std::string& user, const std::string& password);
    // The "127.0.0.1:port" text of the client's own end.
    std::string local_endpoint() const;

    static std::string native_response(const std::string& scramble, const std::string& password);
    const std::string& scramble() const { return _scramble; }

private:
    bool read_exact(char* data, std::size_t size);

    int _fd = -1;
    std::string _scramble;
};

}  // namespace gateway_test

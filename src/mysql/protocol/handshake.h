#pragma once
// The client's packets of the login exchange, parsed into plain records: the handshake
// response and the answer to an authentication switch request.
#include <cstdint>
#include <string>
#include <vector>

#include "mysql/buffer.h"

namespace tarnelsql {
namespace mysql {
namespace protocol {
namespace handshake {

struct auth_response {
    using bytes = std::vector<uint8_t>;
    // Scrambled password: 20 bytes for mysql_native_password, none for an empty password.
    bytes auth_data;
};

// The client's handshake response (protocol 4.1). Fields that run past the end of the packet
// hold the bytes that are there; the login that follows refuses what does not match. A packet
// shorter than the fixed part before the user name raises access_denied for an empty user.
struct login_request : auth_response {
    explicit login_request(const buffer::pointer& buf);

    // Debug text for the log; never shows the authentication data.
    std::string to_string() const;

    uint32_t capability = 0;
    uint32_t max_packet_size = 0;
    uint8_t charset = 0;
    std::string username;
    std::string database;
    std::string auth_plugin_name;
};

// The client's answer to an authentication switch request: the whole body.
struct auth_switch_response : auth_response {
    explicit auth_switch_response(const buffer::pointer& buf);
};

}  // namespace handshake
}  // namespace protocol
}  // namespace mysql
}  // namespace tarnelsql

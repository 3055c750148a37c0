#pragma once
// Server status flags of OK, EOF and handshake packets.
#include <cstdint>

namespace tarnelsql {
namespace mysql {
namespace protocol {
namespace server_status {

constexpr uint16_t autocommit = 0x0002;

}  // namespace server_status
}  // namespace protocol
}  // namespace mysql
}  // namespace tarnelsql

/*
 * Single-bit masks for one 32-bit flag word, joined with | and tested with &;
 * buffer::get_capabilities() writes its word as a literal, so an edit here does not change what it
 * returns.
 */
#pragma once
// Client/server capability flags of the MySQL protocol.
#include <cstdint>

namespace tarnelsql {
namespace mysql {
namespace protocol {
namespace capabilities {

constexpr uint32_t long_password = 1;
constexpr uint32_t found_rows = 2;
constexpr uint32_t long_flag = 4;
constexpr uint32_t connect_with_db = 8;
constexpr uint32_t no_schema = 16;
constexpr uint32_t compress = 32;
constexpr uint32_t odbc = 64;
constexpr uint32_t local_files = 128;
constexpr uint32_t ignore_space = 256;
constexpr uint32_t protocol_41 = 512;
constexpr uint32_t interactive = 1024;
// Clear in 0xA03EF7DF, like compress: the low half 0xF7DF is 0xFFFF less 0x0800 and 0x0020.
constexpr uint32_t ssl = 2048;
constexpr uint32_t ignore_sigpipe = 4096;
constexpr uint32_t transactions = 8192;
constexpr uint32_t reserved = 16384;
constexpr uint32_t secure_connection = 32768;
constexpr uint32_t multi_statements = 65536;
constexpr uint32_t multi_results = 131072;
constexpr uint32_t ps_multi_results = 262144;
constexpr uint32_t plugin_auth = 524288;
constexpr uint32_t connect_attrs = 1048576;
constexpr uint32_t plugin_auth_lenenc_client_data = 2097152;
constexpr uint32_t can_handle_expired_passwords = 4194304;
constexpr uint32_t session_track = 8388608;
// Bit 24, also clear in that word; setting it would let clients expect an OK packet where
// store_eof() is used.
constexpr uint32_t deprecate_eof = 16777216;

}  // namespace capabilities
}  // namespace protocol
}  // namespace mysql
}  // namespace tarnelsql

/*
 * Turns the body of a login packet into a record by reading it once from front to back. Each read
 * moves a shared position, so the reads must follow the wire order, and the capability bits read
 * first decide how the later fields are laid out. Reads stop at the end of the body: past it,
 * numbers lose their high bytes and texts come out short or empty, without an error.
 */
#include "mysql/protocol/handshake.h"

#include <algorithm>
#include <sstream>

#include "exception.h"
#include "mysql/protocol/capabilities.h"
#include "utils/text.h"

namespace tarnelsql {
namespace mysql {
namespace protocol {
namespace handshake {
namespace {

// Capability, maximum packet size, character set and 23 filler bytes.
constexpr std::size_t fixed_part_length = 32;

// A read position inside one packet body; nothing is read at or past `_end`.
class body_reader {
public:
    // Both bounds are clamped to the buffer's size, so a body said to reach past the stored bytes
    // ends where they do.
    explicit body_reader(const buffer& buf)
        : _data(buf.bytes().data()),
          _pos(std::min(buf.body_begin(), buf.size())),
          _end(std::min(buf.body_end(), buf.size())) {}

    std::size_t remaining() const { return _end - _pos; }

    // Little-endian, lowest byte first: 0x2C 0x01 gives 300. At most 8 bytes fit the result.
    uint64_t fixlen_int(std::size_t bytes) {
        uint64_t value = 0;
        for (std::size_t n = 0; n < bytes && _pos < _end; ++n) value |= static_cast<uint64_t>(_data[_pos++]) << (8 * n);
        return value;
    }

    // A first byte of 0xFC, 0xFD or 0xFE announces 2, 3 or 8 bytes of number; any other is the
    // value itself. So 0x14 is 20, and 0xFC 0x2C 0x01 is 300.
    uint64_t lenenc_int() {
        if (_pos == _end) return 0;
        byte first = _data[_pos++];
        switch (first) {
            case 0xFC: return fixlen_int(2);
            case 0xFD: return fixlen_int(3);
            case 0xFE: return fixlen_int(8);
            default: return first;
        }
    }

    void skip(std::size_t count) { _pos += std::min(count, remaining()); }

    // Up to the next zero byte, which is consumed, or up to the end.
    std::string null_terminated_str() {
        const byte* begin = _data + _pos;
        const byte* zero = std::find(begin, _data + _end, 0);
        _pos = std::min<std::size_t>(zero - _data + 1, _end);
        return std::string(begin, zero);
    }

    auth_response::bytes fixlen_bytes(uint64_t count) {
        // The count comes from the client and is cut to the remaining bytes while still 64 bits
        // wide, before it sizes the copy.
        std::size_t n = static_cast<std::size_t>(std::min<uint64_t>(count, remaining()));
        auth_response::bytes out(_data + _pos, _data + _pos + n);
        _pos += n;
        return out;
    }

private:
    const byte* _data;
    std::size_t _pos;
    std::size_t _end;
};

}  // namespace

login_request::login_request(const buffer::pointer& buf) {
    body_reader in(*buf);
    if (in.remaining() < fixed_part_length) throw access_denied("", false);

    capability = static_cast<uint32_t>(in.fixlen_int(4));
    max_packet_size = static_cast<uint32_t>(in.fixlen_int(4));
    charset = static_cast<uint8_t>(in.fixlen_int(1));
    in.skip(23);
    username = in.null_terminated_str();

    // The length-encoded form is tested first because a client may set both bits. A length read in
    // the wrong form would shift the database and plugin name after it.
    if (capability & capabilities::plugin_auth_lenenc_client_data) {
        auth_data = in.fixlen_bytes(in.lenenc_int());
    } else if (capability & capabilities::secure_connection) {
        auth_data = in.fixlen_bytes(in.fixlen_int(1));
    } else {
        std::string text = in.null_terminated_str();
        auth_data.assign(text.begin(), text.end());
    }

    // Read only when announced; otherwise the plugin name would be taken for the database.
    if (capability & capabilities::connect_with_db) database = in.null_terminated_str();

    if (capability & capabilities::plugin_auth)
        auth_plugin_name = in.null_terminated_str();
    else if ((capability & capabilities::protocol_41) && (capability & capabilities::secure_connection))
        auth_plugin_name = "mysql_native_password";
    else
        auth_plugin_name = "mysql_old_password";
    // Connection attributes may follow; nothing here needs them.
}

std::string login_request::to_string() const {
    // The charset is widened to unsigned because a uint8_t would print as a character.
    std::ostringstream out;
    out << "HANDSHAKE RESPONSE" << std::hex << "\n  CAPABILITY: 0x" << capability << std::dec
        << "\n  MAX_PACKET_SIZE: " << max_packet_size << std::hex << "\n  CHARSET: 0x" << unsigned(charset) << std::dec
        << "\n  USERNAME: " << utils::log_text(username, utils::log_name_limit)
        << "\n  DATABASE: " << utils::log_text(database, utils::log_name_limit)
        << "\n  AUTH_PLUGIN_NAME: " << utils::log_text(auth_plugin_name, utils::log_name_limit) << "\n";
    return out.str();
}

auth_switch_response::auth_switch_response(const buffer::pointer& buf) {
    body_reader in(*buf);
    auth_data = in.fixlen_bytes(in.remaining());
}

}  // namespace handshake
}  // namespace protocol
}  // namespace mysql
}  // namespace tarnelsql

/*
 * Builds and reads MySQL protocol packets in one growing byte vector. Replies such as OK, EOF and
 * error are assembled in a temporary buffer and handed to store_packet, which appends them here
 * with their headers, so several can queue up before they are sent. Headers get their sequence
 * number as they are stored, so reply_to has to run before the reply is built. Positions given to
 * the readers count from the start of the data, header included.
 */
#include "mysql/buffer.h"

#include <openssl/rand.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <stdexcept>

#include "check.h"
#include "exception.h"
#include "log.h"
#include "mysql/charset.h"
#include "mysql/protocol/server_status.h"
#include "utils/hexdump.h"
#include "version.h"

namespace tarnelsql {
namespace mysql {
namespace {

const std::string server_version = std::string("5.5.5-") + mysql_version;
const char* const native_password = "mysql_native_password";
constexpr std::size_t sql_state_length = 5;

}  // namespace

// Passes on only the sequence number, so packets stored in the new buffer continue this one's
// numbering.
buffer::pointer buffer::create_new() const { return std::make_shared<buffer>(_seq); }

// Clearing a vector keeps its memory; swapping it with an empty one gives the memory back. When
// this returns true, the contents are gone as well.
bool buffer::release_above(std::size_t limit) {
    if (_data.capacity() <= limit) return false;
    buffer_t().swap(_data);
    return true;
}

void buffer::store_bytes(const byte* begin, std::size_t count) { _data.insert(_data.end(), begin, begin + count); }

// `other` must be a different buffer: a vector cannot insert a range of its own elements.
void buffer::store_bytes(const buffer& other) { _data.insert(_data.end(), other._data.begin(), other._data.end()); }

void buffer::store_zeros(std::size_t count) { _data.insert(_data.end(), count, 0); }

// Lowest byte first: 0x1234 in two bytes is 34 12. Higher bytes that do not fit are dropped
// silently, and the limit of 8 avoids shifting by 64 bits or more, which is undefined.
void buffer::store_fixlen_int(uint64_t i, uint8_t bytes) {
    for (uint8_t n = 0; n < bytes && n < 8; ++n) store_byte(static_cast<byte>(i >> (8 * n)));
}

// The first byte is either the value or a mark for the width that follows: 250 is FA, 251 is FC FB
// 00.
void buffer::store_lenenc_int(uint64_t i) {
    if (i <= 250) {
        store_byte(static_cast<byte>(i));
    } else if (i <= 0xFFFF) {
        store_byte(0xFC);
        store_fixlen_int(i, 2);
    } else if (i <= 0xFFFFFF) {
        store_byte(0xFD);
        store_fixlen_int(i, 3);
    } else {
        store_byte(0xFE);
        store_fixlen_int(i, 8);
    }
}

void buffer::store_lenenc_str(std::string_view text) {
    store_lenenc_int(text.size());
    store_bytes(text.begin(), text.end());
}

// Fills exactly `bytes` bytes: "abc" in 5 gives two zeros after it, in 2 it is cut to "ab".
void buffer::store_fixlen_str(std::string_view text, std::size_t bytes) {
    std::size_t n = std::min(text.size(), bytes);
    store_bytes(text.begin(), text.begin() + n);
    store_zeros(bytes - n);
}

void buffer::store_null_terminated_str(std::string_view text) {
    store_bytes(text.begin(), text.end());
    store_byte(0);
}

// `packet` holds a payload without header and must not be this buffer, whose growth would leave
// `next` dangling.
void buffer::store_packet(const buffer& packet) {
    const byte* next = packet._data.data();
    std::size_t remaining = packet._data.size();
    // A payload of exactly n * max_packet_size bytes ends with an empty packet, so the
    // client knows it is complete.
    for (;;) {
        // A payload 10 bytes over the maximum goes out as one full chunk and one of 10; an empty
        // payload still gets its header.
        std::size_t chunk = std::min(remaining, max_packet_size);
        store_fixlen_int(chunk, 3);
        store_byte(_seq++);
        store_bytes(next, chunk);
        next += chunk;
        remaining -= chunk;
        if (chunk < max_packet_size) break;
    }
}

void buffer::store_ok(uint64_t affected_rows, uint64_t last_insert_id, uint16_t status_flags, uint16_t warnings) {
    // Built apart because the header, which comes first, needs the payload's length.
    buffer packet;
    packet.store_byte(0x00);
    packet.store_lenenc_int(affected_rows);
    packet.store_lenenc_int(last_insert_id);
    packet.store_fixlen_int(status_flags, 2);
    packet.store_fixlen_int(warnings, 2);
    store_packet(packet);
}

void buffer::store_eof() {
    buffer packet;
    packet.store_byte(0xFE);
    packet.store_fixlen_int(0, 2);
    packet.store_fixlen_int(protocol::server_status::autocommit, 2);
    store_packet(packet);
}

void buffer::store_err(uint16_t error, const std::string& sql_state, const std::string& msg) {
    std::string state = sql_state;
    // The state field has neither length nor terminator, so it must be exactly five characters for
    // the client to find where the message starts.
    if (state.size() > sql_state_length) {
        LOG(WARNING) << "sql state " << sql_state << " is being truncated to 5 characters";
        state.resize(sql_state_length);
    } else if (state.size() < sql_state_length) {
        // A short state would shift the message into the state field; send the generic one.
        LOG(WARNING) << "sql state " << sql_state << " is too short, sending HY000";
        state = "HY000";
    }
    buffer packet;
    packet.store_byte(0xFF);
    packet.store_fixlen_int(error, 2);
    packet.store_byte('#');
    packet.store_bytes(state.begin(), state.end());
    packet.store_bytes(msg.begin(), msg.end());
    store_packet(packet);
}

void buffer::store_auth_switch_request(const std::string& auth_data) {
    buffer packet;
    packet.store_byte(0xFE);
    packet.store_null_terminated_str(native_password);
    packet.store_null_terminated_str(auth_data);
    store_packet(packet);
}

void buffer::store_handshake(uint32_t connection_id) {
    // Kept in the member because the client's answer can be checked only against the same
    // challenge.
    _salt = generate_salt(salt_length);
    const uint32_t capabilities = get_capabilities();

    buffer packet;
    packet.store_byte(10);
    packet.store_null_terminated_str(server_version);
    packet.store_fixlen_int(connection_id, 4);
    // The challenge travels in two parts, 8 bytes here and the rest after the zeros below; the
    // capabilities are likewise split into low and high 16 bits.
    packet.store_bytes(_salt.begin(), _salt.begin() + 8);
    packet.store_byte(0);
    packet.store_fixlen_int(capabilities & 0xFFFF, 2);
    packet.store_byte(charset::utf8_general_ci);
    packet.store_fixlen_int(protocol::server_status::autocommit, 2);
    packet.store_fixlen_int(capabilities >> 16, 2);
    // Counts the zero byte that closes the second part.
    packet.store_byte(salt_length + 1);
    packet.store_zeros(10);
    packet.store_bytes(_salt.begin() + 8, _salt.end());
    packet.store_byte(0);
    packet.store_null_terminated_str(native_password);
    store_packet(packet);
}

// The inverse of store_fixlen_int. Bytes past the end of the data count as zero, so a field cut
// short gives a smaller number, not an error.
uint64_t buffer::read_fixlen_int(position begin, uint8_t bytes) const {
    uint64_t value = 0;
    for (uint8_t n = 0; n < bytes && n < 8 && begin + n < _data.size(); ++n)
        value |= static_cast<uint64_t>(_data[begin + n]) << (8 * n);
    return value;
}

// Sets `*bytes` to the full encoded length, mark included, for the caller to step over: FC FB 00
// gives 251 and 3. Only a `begin` past the data sets it to 0; a value cut short still reports its
// full length.
uint64_t buffer::read_lenenc_int(position begin, uint8_t* bytes) const {
    if (begin >= _data.size()) {
        *bytes = 0;
        return 0;
    }
    switch (_data[begin]) {
        case 0xFC: *bytes = 3; return read_fixlen_int(begin + 1, 2);
        case 0xFD: *bytes = 4; return read_fixlen_int(begin + 1, 3);
        case 0xFE: *bytes = 9; return read_fixlen_int(begin + 1, 8);
        default: *bytes = 1; return _data[begin];
    }
}

std::string buffer::read_null_terminated_str(position begin) const { return to_string(begin); }

// Unlike the overload that returns a string, this one copies the closing zero as well, if there is
// one.
void buffer::read_null_terminated_str(position begin, std::back_insert_iterator<buffer_t> out) const {
    for (position i = begin; i < _data.size(); ++i) {
        *out++ = _data[i];
        if (_data[i] == 0) break;
    }
}

std::string buffer::read_fixlen_str(position begin, std::size_t bytes) const {
    if (begin >= _data.size()) return {};
    // Limiting the count to what is left before adding keeps `begin + bytes` from overflowing on a
    // huge length.
    return to_string(begin, begin + std::min(bytes, _data.size() - begin));
}

// The cast accepts any byte, so the result may be no named command.
protocol::command buffer::command() const {
    if (_data.size() <= header_length) throw unknown_command("in an empty packet");
    return static_cast<protocol::command>(_data[header_length]);
}

boost::asio::mutable_buffer buffer::header() { return data(0, header_length); }

boost::asio::mutable_buffer buffer::body() {
    std::size_t length = body_length();
    // Without this check, data() would quietly return a shorter view than the body needs.
    QL_CHECK(_data.size() >= length + header_length, "Not enough room for buffer body. Needs " +
                                                         std::to_string(length + header_length) +
                                                         " bytes, but has only " + std::to_string(_data.size()));
    return data(header_length, length);
}

// The view points into `_data`: storing more bytes or releasing the memory may invalidate it.
boost::asio::mutable_buffer buffer::data(std::size_t offset, std::size_t length) {
    // Asio clamps both the offset and the length to the data.
    return boost::asio::buffer(boost::asio::buffer(_data) + offset, length);
}

std::size_t buffer::get_data(unsigned char** d) {
    *d = _data.data();
    return _data.size();
}

// Byte 3 of the request is its sequence number, and the reply starts one higher; the cast wraps
// 255 to 0.
void buffer::reply_to(const pointer& request) { _seq = static_cast<uint8_t>(request->read_fixlen_int(3, 1) + 1); }

std::string buffer::generate_salt(std::size_t length) {
    // 95 printable characters; bytes of 190 and above are drawn again so that each
    // character is equally likely.
    constexpr unsigned printable = 95;
    // Bytes 0 to 189 cover the 95 characters exactly twice. The results run from space to '~',
    // never NUL, so the salt can stand in a null-terminated field.
    constexpr unsigned limit = 2 * printable;
    std::string salt;
    byte pool[64];
    while (salt.size() < length) {
        // Throws rather than going on with a challenge that could be predicted.
        if (RAND_bytes(pool, sizeof pool) != 1) throw std::runtime_error("No secure random bytes for the scramble");
        for (byte b : pool) {
            if (b < limit && salt.size() < length) salt.push_back(static_cast<char>(' ' + b % printable));
        }
    }
    return salt;
}

// `end` is exclusive and is cut to the data first, so the next test also catches a `begin` past
// the data.
std::string buffer::to_string(position begin, position end) const {
    end = std::min(end, _data.size());
    if (begin >= end) return {};
    return std::string(_data.begin() + begin, _data.begin() + end);
}

// A text without a closing zero runs to the end of the data.
std::string buffer::to_string(position pos) const {
    if (pos >= _data.size()) return {};
    auto zero = std::find(_data.begin() + pos, _data.end(), 0);
    return std::string(_data.begin() + pos, zero);
}

void buffer::hexdump(const std::string& what) const {
    LOG(TRACE) << "Packet dump [" << what << "]:";
    utils::hexdump(_data.data(), static_cast<int>(_data.size()));
}

}  // namespace mysql
}  // namespace tarnelsql

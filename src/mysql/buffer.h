#pragma once
// The bytes of MySQL protocol packets: framing (3-byte length, sequence number, splitting of
// long payloads), the server packets the gateway sends and bounded readers for client packets.
// Positions are offsets into the bytes; every reader stops at the end of the data.
#include <boost/asio/buffer.hpp>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "mysql/protocol/command.h"

namespace tarnelsql {
namespace mysql {

using byte = uint8_t;
using buffer_t = std::vector<byte>;

class buffer {
public:
    // Shared, because a buffer in the write queue outlives the response that filled it.
    using pointer = std::shared_ptr<buffer>;
    using position = std::size_t;

    static constexpr std::size_t header_length = 4;
    static constexpr std::size_t salt_length = 20;
    static constexpr std::size_t max_packet_size = 0xFFFFFF;

    buffer() = default;
    explicit buffer(uint8_t seq) : _seq(seq) {}

    // An empty buffer that numbers its packets on from this one's count.
    pointer create_new() const;

    // Field writers: append bytes without a packet header.
    void store_byte(byte b) { _data.push_back(b); }
    void store_bytes(const byte* begin, std::size_t count);
    template <typename It>
    void store_bytes(It begin, It end) {
        for (; begin != end; ++begin) _data.push_back(static_cast<byte>(*begin));
    }
    void store_bytes(const buffer& other);
    void store_zeros(std::size_t count);
    // The low-order `bytes` bytes of i, little-endian (1 to 8).
    void store_fixlen_int(uint64_t i, uint8_t bytes);
    void store_lenenc_int(uint64_t i);
    void store_lenenc_str(std::string_view text);
    // text cut or padded with zero bytes to exactly `bytes` bytes.
    void store_fixlen_str(std::string_view text, std::size_t bytes);
    void store_null_terminated_str(std::string_view text);
    // The NULL marker of a text-protocol row.
    void store_null() { store_byte(0xFB); }

    // Packet writers: each appends one payload as framed packets with the next sequence numbers.
    void store_packet(const buffer& packet);
    void store_ok(uint64_t affected_rows, uint64_t last_insert_id, uint16_t status_flags, uint16_t warnings);
    void store_eof();
    void store_err(uint16_t error, const std::string& sql_state, const std::string& msg);
    void store_auth_switch_request(const std::string& auth_data);
    // The protocol-10 greeting; makes a fresh scramble and keeps it (get_salt()).
    void store_handshake(uint32_t connection_id = 1);

    // Readers; a field that runs past the end of the data yields the bytes that are there.
    uint64_t read_fixlen_int(position begin, uint8_t bytes) const;
    // *bytes receives the size of the encoding (1, 3, 4 or 9; 0 at the end of the data).
    uint64_t read_lenenc_int(position begin, uint8_t* bytes) const;
    std::string read_null_terminated_str(position begin) const;
    // Appends the bytes up to and including the zero byte (or up to the end of the data).
    void read_null_terminated_str(position begin, std::back_insert_iterator<buffer_t> out) const;
    std::string read_fixlen_str(position begin, std::size_t bytes) const;

    // Frame of one received packet: header at 0, body at 4, command byte at 4, its data at 5.
    position header_begin() const { return 0; }
    position body_begin() const { return header_length; }
    position body_end() const { return header_length + body_length(); }
    position payload() const { return header_length + 1; }
    // Raises unknown_command for a packet without a body.
    protocol::command command() const;
    std::size_t body_length() const { return read_fixlen_int(0, 3); }
    uint8_t sequence() const { return _seq; }

    // Views for the network reads and writes.
    boost::asio::mutable_buffer header();
    boost::asio::mutable_buffer body();
    boost::asio::mutable_buffer data() { return boost::asio::buffer(_data); }
    boost::asio::mutable_buffer data(std::size_t offset, std::size_t length);
    const buffer_t& bytes() const { return _data; }
    std::size_t size() const { return _data.size(); }
    std::size_t get_data(unsigned char** d);
    void clear() { _data.clear(); }

    // Size the data for reading the next header, then the body it announces.
    void prepare_to_read_header() { _data.resize(header_length); }
    void prepare_to_read_body() { _data.resize(header_length + body_length()); }
    // Frees the storage when it has grown beyond `limit` bytes; true when it did.
    bool release_above(std::size_t limit);

    // The answer to request starts with the sequence number after the request's.
    void reply_to(const pointer& request);

    const std::string& get_salt() const { return _salt; }
    // Printable characters (32 to 126) from a cryptographically secure source.
    static std::string generate_salt(std::size_t length);
    // Multi-statements are left out: a query holding several statements is refused.
    static constexpr uint32_t get_capabilities() { return 0xA03EF7DF; }

    std::string to_string(position begin, position end) const;
    // The bytes from pos up to the first zero byte or the end of the data.
    std::string to_string(position pos) const;
    void hexdump(const std::string& what) const;

private:
    buffer_t _data;
    uint8_t _seq = 0;
    std::string _salt;
};

}  // namespace mysql
}  // namespace tarnelsql

/*
 * Gives the response tests a session over a fixed catalogue, a request to answer and the means to
 * read the reply. A test attaches the request to a response, lets it write, then compares the
 * buffer's bytes as hex or passes them to packets_of, whose payloads cells_of can split further.
 * Malformed framing is recorded as a test failure and whatever was read so far is returned, so
 * callers must check sizes before indexing.
 */
#pragma once
// Test helpers for responses: a translator-style session over a small catalogue, and the
// packets of a written buffer taken apart again.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "../common/test_session.h"
#include "mysql/buffer.h"
#include "schema/mock_schema.h"

namespace tarnelsql::testing {

// The field list tests spell out these columns byte by byte, so a changed name, type or order here
// changes their expected text too.
inline std::shared_ptr<schema::mock_schema> small_catalogue() {
    std::istringstream json(R"({"columns": [
        {"raw_type": 16, "raw_column_name": "id", "table_name": "items", "table_schema": "test"},
        {"raw_type": 2, "raw_column_name": "name", "table_name": "items", "table_schema": "test"},
        {"raw_type": 3, "raw_column_name": "details", "table_name": "items", "table_schema": "test"},
        {"raw_type": 1, "raw_column_name": "price", "table_name": "items", "table_schema": "test"}
    ], "tables": [{"table_name": "items", "table_schema": "test", "table_rows": 3}]})");
    return std::make_shared<schema::mock_schema>(json);
}

class response_test : public ::testing::Test {
protected:
    test_session s{small_catalogue()};
};

// A request packet with this sequence number.
inline mysql::buffer::pointer request(uint8_t seq) {
    auto buf = std::make_shared<mysql::buffer>();
    buf->store_fixlen_int(1, 3);
    buf->store_byte(seq);
    buf->store_byte(0x0E);
    return buf;
}

inline std::string hex(const std::vector<uint8_t>& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (uint8_t b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 0xF];
    }
    return out;
}

// Reads two digits at a time; an odd last digit is dropped, so "0af" gives the single byte 0x0a.
inline std::vector<uint8_t> from_hex(const std::string& text) {
    std::vector<uint8_t> out;
    for (std::size_t i = 0; i + 1 < text.size(); i += 2)
        out.push_back(static_cast<uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
    return out;
}

struct packet {
    uint8_t seq;
    std::vector<uint8_t> payload;
};

// The framed packets of `bytes`; a frame that runs past the end fails the test.
inline std::vector<packet> packets_of(const std::vector<uint8_t>& bytes) {
    std::vector<packet> out;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        // A header takes four bytes: three of length, lowest first, then the sequence number. From
        // 05 00 00 01 come length 5 and number 1.
        if (pos + 4 > bytes.size()) {
            ADD_FAILURE() << "truncated header at " << pos;
            break;
        }
        const std::size_t length = bytes[pos] | bytes[pos + 1] << 8 | bytes[pos + 2] << 16;
        if (pos + 4 + length > bytes.size()) {
            ADD_FAILURE() << "truncated packet at " << pos;
            break;
        }
        out.push_back(
            {bytes[pos + 3], std::vector<uint8_t>(bytes.begin() + pos + 4, bytes.begin() + pos + 4 + length)});
        pos += 4 + length;
    }
    return out;
}

// The cells of a text row: each a text, or nothing for NULL.
inline std::vector<std::optional<std::string>> cells_of(const std::vector<uint8_t>& payload) {
    std::vector<std::optional<std::string>> out;
    std::size_t pos = 0;
    while (pos < payload.size()) {
        const uint8_t first = payload[pos++];
        if (first == 0xFB) {
            out.emplace_back();
            continue;
        }
        std::size_t length = first;
        // A first byte up to 0xFA is the length itself; these three announce a longer length in
        // the next 2, 3 or 8 bytes, lowest first.
        std::size_t extra = first == 0xFC ? 2 : first == 0xFD ? 3 : first == 0xFE ? 8 : 0;
        if (extra) {
            length = 0;
            for (std::size_t i = 0; i < extra && pos + i < payload.size(); ++i)
                length |= std::size_t(payload[pos + i]) << (8 * i);
            pos += extra;
        }
        // Also catches a cut-off length: for a lone 0xFC the length stays 0, but the position is
        // already 3 in a row of 1 byte.
        if (pos + length > payload.size()) {
            ADD_FAILURE() << "cell runs past the row";
            break;
        }
        out.emplace_back(std::string(payload.begin() + pos, payload.begin() + pos + length));
        pos += length;
    }
    return out;
}

// The size tells it from a row whose first cell has an 8-byte length: such a row begins with 0xFE
// too, but has at least 9 bytes.
inline bool is_eof(const packet& p) { return p.payload.size() == 5 && p.payload[0] == 0xFE; }
inline bool is_err(const packet& p) { return !p.payload.empty() && p.payload[0] == 0xFF; }

}  // namespace tarnelsql::testing

/*
 * Checks the bytes that buffer writes and reads for the MySQL client/server protocol. Writers
 * append to the end, while readers take an offset and must cope with offsets and lengths beyond
 * the data. Packet writers add a four-byte header, three bytes of length and one sequence number,
 * and advance the sequence kept in the buffer. Tests load raw bytes with make_buffer and take
 * framed output apart with unframe. The client packet test follows the order a connection needs:
 * size for the header, fill it, size for the body, fill that, then read the command.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "exception.h"
#include "mysql/buffer.h"
#include "mysql/protocol/capabilities.h"

namespace tarnelsql {
namespace mysql {
namespace {

using bytes = std::vector<byte>;

bytes text_bytes(const std::string& text) { return bytes(text.begin(), text.end()); }

bytes concat(std::vector<bytes> parts) {
    bytes out;
    for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// A buffer holding exactly the given bytes.
buffer::pointer make_buffer(const bytes& raw) {
    auto buf = std::make_shared<buffer>();
    buf->store_bytes(raw.begin(), raw.end());
    return buf;
}

struct lenenc_case {
    uint64_t value;
    bytes encoded;
};

// Values on both sides of each change in width. Up to 250 the value is its own single byte; then
// 0xFC, 0xFD and 0xFE announce two, three and eight bytes, lowest byte first. So 251 becomes FC FB
// 00, because a lone 0xFB means NULL.
const std::vector<lenenc_case> lenenc_cases = {
    {0, {0x00}},
    {250, {0xFA}},
    {251, {0xFC, 0xFB, 0x00}},
    {65535, {0xFC, 0xFF, 0xFF}},
    {65536, {0xFD, 0x00, 0x00, 0x01}},
    {16777215, {0xFD, 0xFF, 0xFF, 0xFF}},
    {16777216, {0xFE, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00}},
    {0x0102030405060708, {0xFE, 0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01}},
};

TEST(mysql_buffer, lenenc_int_writes_and_reads_back) {
    for (const auto& c : lenenc_cases) {
        buffer buf;
        buf.store_lenenc_int(c.value);
        EXPECT_EQ(buf.bytes(), c.encoded) << c.value;
        uint8_t length = 0;
        EXPECT_EQ(buf.read_lenenc_int(0, &length), c.value);
        // The reported length includes the marker byte, so adding it to the offset gives the start
        // of the next field.
        EXPECT_EQ(length, c.encoded.size());
    }
}

TEST(mysql_buffer, lenenc_int_reads_marker_bytes_as_values_and_stops_at_end) {
    struct read_case {
        bytes raw;
        uint64_t value;
        uint8_t length;
    };
    // The length follows from the marker, even if the data ends early: FC 01 reports 3 although
    // two bytes exist. A caller that adds it to its offset can therefore land past the end, where
    // a further read gives zero.
    const std::vector<read_case> cases = {
        {{0xFB}, 251, 1},
        {{0xFF}, 255, 1},
        {{0xFC, 0x01}, 1, 3},             // second byte missing: counts as zero
        {{0xFE, 0x01, 0x02}, 0x0201, 9},  // six bytes missing
        {{}, 0, 0},                       // nothing there
    };
    for (const auto& c : cases) {
        auto buf = make_buffer(c.raw);
        // Starts at a value no case expects, so a reader that leaves the length unset is noticed.
        uint8_t length = 99;
        EXPECT_EQ(buf->read_lenenc_int(0, &length), c.value);
        EXPECT_EQ(length, c.length);
    }
    uint8_t length = 99;
    EXPECT_EQ(make_buffer({1, 2})->read_lenenc_int(7, &length), 0u);
    EXPECT_EQ(length, 0);
}

TEST(mysql_buffer, fixlen_int) {
    buffer buf;
    buf.store_fixlen_int(0x11223344, 4);
    // Only the two lowest bytes are kept: 0x11223344 is stored as 44 33.
    buf.store_fixlen_int(0x11223344, 2);
    buf.store_fixlen_int(0xAB, 1);
    EXPECT_EQ(buf.bytes(), (bytes{0x44, 0x33, 0x22, 0x11, 0x44, 0x33, 0xAB}));
    EXPECT_EQ(buf.read_fixlen_int(0, 4), 0x11223344u);
    EXPECT_EQ(buf.read_fixlen_int(4, 2), 0x3344u);
    // Bytes past the end count as zero.
    EXPECT_EQ(buf.read_fixlen_int(5, 8), 0xAB33u);
    EXPECT_EQ(buf.read_fixlen_int(100, 4), 0u);
}

TEST(mysql_buffer, string_writers) {
    struct string_case {
        std::function<void(buffer&)> write;
        bytes expected;
    };
    // Fixed-length strings are padded with zeros or cut. A cut one has no terminator, so its
    // reader must know the length. The last two rows cover the pointer and whole-buffer overloads
    // of store_bytes.
    const std::vector<string_case> cases = {
        {[](buffer& b) { b.store_fixlen_str("abc", 8); }, {'a', 'b', 'c', 0, 0, 0, 0, 0}},
        {[](buffer& b) { b.store_fixlen_str("abcdef", 4); }, {'a', 'b', 'c', 'd'}},
        {[](buffer& b) { b.store_fixlen_str("", 2); }, {0, 0}},
        {[](buffer& b) { b.store_lenenc_str("abc"); }, {3, 'a', 'b', 'c'}},
        {[](buffer& b) { b.store_lenenc_str(""); }, {0}},
        {[](buffer& b) { b.store_null_terminated_str("ab"); }, {'a', 'b', 0}},
        {[](buffer& b) { b.store_null(); }, {0xFB}},
        {[](buffer& b) { b.store_zeros(3); }, {0, 0, 0}},
        {[](buffer& b) {
             // The temporary buffer lives until the end of this statement, so the pointer is valid
             // during the call.
             b.store_bytes(make_buffer({1, 2})->bytes().data(), 2);
         },
         {1, 2}},
        {[](buffer& b) {
             b.store_bytes(*make_buffer({7, 8, 9}));
         },
         {7, 8, 9}},
    };
    for (const auto& c : cases) {
        buffer buf;
        c.write(buf);
        EXPECT_EQ(buf.bytes(), c.expected);
    }
    std::string long_text(300, 'x');
    buffer buf;
    buf.store_lenenc_str(long_text);
    EXPECT_EQ(buf.size(), 303u);
    // 300 is 0x012C, stored as FC 2C 01. Read as one three-byte number with the lowest byte first,
    // this is 0x012CFC.
    EXPECT_EQ(buf.read_fixlen_int(0, 3), 0x012CFCu);
}

TEST(mysql_buffer, readers_stay_inside_the_data) {
    auto buf = make_buffer({'a', 'b', 0, 'c', 'd'});
    EXPECT_EQ(buf->read_null_terminated_str(0), "ab");
    EXPECT_EQ(buf->read_null_terminated_str(3), "cd");  // no zero byte: ends at the end
    EXPECT_EQ(buf->read_null_terminated_str(5), "");
    EXPECT_EQ(buf->read_null_terminated_str(50), "");
    // The second argument is a length here, and a zero byte inside the range is kept as data.
    EXPECT_EQ(buf->read_fixlen_str(1, 3), std::string("b\0c", 3));
    EXPECT_EQ(buf->read_fixlen_str(3, 10), "cd");
    EXPECT_EQ(buf->read_fixlen_str(9, 10), "");
    // to_string takes an end offset, not a length. An end past the data is cut back, and an end
    // before the start gives empty text. With only a start, as in the last call, it stops at the
    // zero byte.
    EXPECT_EQ(buf->to_string(0, 2), "ab");
    EXPECT_EQ(buf->to_string(3, 99), "cd");
    EXPECT_EQ(buf->to_string(4, 2), "");
    EXPECT_EQ(buf->to_string(1), "b");

    buffer_t out;
    // The iterator form appends to what is already there and copies the terminator along with the
    // text. The next call finds no terminator and adds none, and an offset past the end adds
    // nothing.
    buf->read_null_terminated_str(0, std::back_inserter(out));
    EXPECT_EQ(out, (bytes{'a', 'b', 0}));
    buf->read_null_terminated_str(3, std::back_inserter(out));
    EXPECT_EQ(out, (bytes{'a', 'b', 0, 'c', 'd'}));
    buf->read_null_terminated_str(42, std::back_inserter(out));
    EXPECT_EQ(out.size(), 5u);
}

// The (length, sequence number) of each packet in framed bytes, and the joined payload.
std::pair<std::vector<std::pair<std::size_t, uint8_t>>, bytes> unframe(const bytes& framed) {
    std::vector<std::pair<std::size_t, uint8_t>> headers;
    bytes payload;
    std::size_t pos = 0;
    while (pos < framed.size()) {
        EXPECT_LE(pos + 4, framed.size());
        // The length is three bytes, lowest first: 01 02 00 means 513. The fourth header byte is
        // the sequence number.
        std::size_t length = framed[pos] | framed[pos + 1] << 8 | framed[pos + 2] << 16;
        headers.emplace_back(length, framed[pos + 3]);
        EXPECT_LE(pos + 4 + length, framed.size());
        payload.insert(payload.end(), framed.begin() + pos + 4, framed.begin() + pos + 4 + length);
        // Moves over the header even if the length is 0, so empty packets are recorded and the
        // loop still ends.
        pos += 4 + length;
    }
    return {headers, payload};
}

TEST(mysql_buffer, packet_splitting_at_the_largest_payload) {
    constexpr std::size_t max = buffer::max_packet_size;
    struct split_case {
        std::size_t size;
        std::vector<std::pair<std::size_t, uint8_t>> packets;
    };
    // A packet of the largest size tells the reader that more follows. A payload that is an exact
    // multiple of it must therefore end with an empty packet, or the reader would wait for more.
    const std::vector<split_case> cases = {
        {0, {{0, 0}}},
        {1, {{1, 0}}},
        {max - 1, {{max - 1, 0}}},
        {max, {{max, 0}, {0, 1}}},
        {max + 1, {{max, 0}, {1, 1}}},
        {2 * max, {{max, 0}, {max, 1}, {0, 2}}},
        {2 * max + 1, {{max, 0}, {max, 1}, {1, 2}}},
    };
    for (const auto& c : cases) {
        bytes pattern(c.size);
        // Since 7 is odd, the pattern repeats only after 256 bytes, so a byte lost or doubled
        // where two packets meet shifts the rest and is noticed.
        for (std::size_t i = 0; i < c.size; ++i) pattern[i] = static_cast<byte>(i * 7);
        buffer payload;
        payload.store_bytes(pattern.data(), pattern.size());
        buffer out;
        out.store_packet(payload);
        auto [headers, joined] = unframe(out.bytes());
        EXPECT_EQ(headers, c.packets) << c.size;
        // Compared inside EXPECT_TRUE because EXPECT_EQ would try to print both byte vectors on
        // failure.
        EXPECT_TRUE(joined == payload.bytes()) << c.size;
        // The sequence names the next packet. It starts at 0 here, so it equals the number of
        // packets written.
        EXPECT_EQ(out.sequence(), c.packets.size());
    }
}

TEST(mysql_buffer, sequence_numbers_wrap_and_follow_the_request) {
    // The constructor argument is the first sequence number. It is a single byte, so the packet
    // after 255 carries 0.
    buffer out(255);
    out.store_eof();
    out.store_eof();
    auto [headers, joined] = unframe(out.bytes());
    ASSERT_EQ(headers.size(), 2u);
    EXPECT_EQ(headers[0].second, 255);
    EXPECT_EQ(headers[1].second, 0);

    // The new buffer takes over the sequence but none of the bytes: after 255 and 0, its first
    // packet carries 1.
    auto continued = out.create_new();
    EXPECT_EQ(continued->size(), 0u);
    continued->store_eof();
    EXPECT_EQ(continued->bytes()[3], 1);

    struct reply_case {
        uint8_t request_seq;
        uint8_t answer_seq;
    };
    for (auto c : std::vector<reply_case>{{0, 1}, {7, 8}, {255, 0}}) {
        auto request = make_buffer({1, 0, 0, c.request_seq, 0x0E});
        // Starts at 42 to show that reply_to replaces the sequence with the request's number plus
        // one, wrapping from 255 to 0.
        buffer answer(42);
        answer.reply_to(request);
        EXPECT_EQ(answer.sequence(), c.answer_seq);
    }
}

TEST(mysql_buffer, server_packets_exact_bytes) {
    struct packet_case {
        const char* name;
        std::function<void(buffer&)> write;
        bytes expected;
    };
    // The header length counts only the payload: "ok with counts" has 1 + 3 + 1 + 2 + 2 = 9 bytes,
    // since 300 needs three. An OK packet puts status before warnings, an EOF packet the reverse.
    // Error states take exactly five characters: a longer one is cut, and a shorter one is
    // replaced by HY000.
    const std::vector<packet_case> cases = {
        {"ok", [](buffer& b) { b.store_ok(0, 0, 0x0002, 0); }, {7, 0, 0, 3, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00}},
        {"ok with counts",
         [](buffer& b) { b.store_ok(300, 5, 0x0003, 2); },
         {9, 0, 0, 3, 0x00, 0xFC, 0x2C, 0x01, 0x05, 0x03, 0x00, 0x02, 0x00}},
        {"eof", [](buffer& b) { b.store_eof(); }, {5, 0, 0, 3, 0xFE, 0x00, 0x00, 0x02, 0x00}},
        {"err",
         [](buffer& b) { b.store_err(1105, "TLX01", "x"); },
         {10, 0, 0, 3, 0xFF, 0x51, 0x04, '#', 'T', 'L', 'X', '0', '1', 'x'}},
        {"err with a long state",
         [](buffer& b) { b.store_err(1045, "28000AB", "no"); },
         {11, 0, 0, 3, 0xFF, 0x15, 0x04, '#', '2', '8', '0', '0', '0', 'n', 'o'}},
        {"err with a short state",
         [](buffer& b) { b.store_err(1, "42", ""); },
         {9, 0, 0, 3, 0xFF, 0x01, 0x00, '#', 'H', 'Y', '0', '0', '0'}},
        {"auth switch request", [](buffer& b) { b.store_auth_switch_request("abc"); },
         concat({{27, 0, 0, 3, 0xFE}, text_bytes("mysql_native_password"), {0, 'a', 'b', 'c', 0}})},
    };
    for (const auto& c : cases) {
        buffer buf(3);
        c.write(buf);
        EXPECT_EQ(buf.bytes(), c.expected) << c.name;
        EXPECT_EQ(buf.sequence(), 4) << c.name;
    }
}

TEST(mysql_buffer, handshake_exact_bytes_around_the_scramble) {
    buffer buf;
    buf.store_handshake();
    const std::string salt = buf.get_salt();
    // Stops the test here on a wrong size, because substr(8) below throws if the salt has fewer
    // than eight characters.
    ASSERT_EQ(salt.size(), buffer::salt_length);

    // The salt is random, so it is read back and placed into the expected bytes in its two parts,
    // the first eight characters and the rest. The capabilities are split as well: DF F7 is the
    // low half and 3E A0 the high half of 0xA03EF7DF.
    const bytes expected = concat({
        {0x65, 0x00, 0x00, 0x00, 0x0A},
        text_bytes("5.5.5-10.0.0.17-TarnelSQL-MariaDB"),
        {0x00, 0x01, 0x00, 0x00, 0x00},
        text_bytes(salt.substr(0, 8)),
        {0x00, 0xDF, 0xF7, 0x21, 0x02, 0x00, 0x3E, 0xA0, 0x15},
        bytes(10, 0),
        text_bytes(salt.substr(8)),
        {0x00},
        text_bytes("mysql_native_password"),
        {0x00},
    });
    EXPECT_EQ(buf.bytes(), expected);
    EXPECT_EQ(buf.body_length(), buf.size() - buffer::header_length);
    EXPECT_EQ(buf.sequence(), 1);
    EXPECT_EQ(buffer::get_capabilities(), 0xA03EF7DFu);
    // Not advertised: a query with several statements is refused.
    EXPECT_FALSE(buffer::get_capabilities() & tarnelsql::mysql::protocol::capabilities::multi_statements);

    buffer other;
    other.store_handshake();
    // Each handshake needs its own salt, or a recorded login answer would fit a later connection.
    EXPECT_NE(other.get_salt(), salt);
}

TEST(mysql_buffer, scramble_is_printable_and_fresh) {
    for (std::size_t length : {0u, 1u, 20u, 1000u}) {
        std::string salt = buffer::generate_salt(length);
        ASSERT_EQ(salt.size(), length);
        for (char ch : salt) {
            // Printable characters also rule out zero bytes, which would end the salt early where
            // it is sent with a terminator.
            EXPECT_GE(ch, 32);
            EXPECT_LE(ch, 126);
        }
    }
    // Over many characters every printable one shows up: the draw covers the whole range.
    std::string many = buffer::generate_salt(20000);
    // An even draw gives each of the 95 characters about 210 times in 20000, so a missing one
    // points to a wrong range and not to chance.
    for (char ch = 32; ch < 127; ++ch) EXPECT_NE(many.find(ch), std::string::npos) << int(ch);
}

TEST(mysql_buffer, reading_a_client_packet) {
    buffer buf;
    buf.store_bytes(bytes{1, 2, 3, 4, 5, 6, 7}.data(), 7);
    // The buffer holds seven old bytes at this point. Preparing for a header must leave exactly
    // four, whatever was there before.
    buf.prepare_to_read_header();
    ASSERT_EQ(buf.size(), 4u);
    auto header = buf.header();
    ASSERT_EQ(header.size(), 4u);
    const byte received_header[] = {4, 0, 0, 9};
    // Stands for the socket read: header() gives a writable view into the buffer, so the length
    // and sequence copied in are what the following calls use.
    std::memcpy(header.data(), received_header, 4);
    EXPECT_EQ(buf.body_length(), 4u);

    EXPECT_THROW(buf.body(), std::logic_error);  // not sized for the body yet
    // Grows the buffer to the four header bytes plus the length found in the header, so the header
    // must be filled in first.
    buf.prepare_to_read_body();
    ASSERT_EQ(buf.size(), 8u);
    auto body = buf.body();
    ASSERT_EQ(body.size(), 4u);
    const byte received_body[] = {0x03, 'a', 'b', 'c'};
    std::memcpy(body.data(), received_body, 4);

    EXPECT_EQ(buf.command(), protocol::command::query);
    EXPECT_EQ(buf.body_begin(), 4u);
    // The payload begins one byte after the body, behind the command byte.
    EXPECT_EQ(buf.payload(), 5u);
    EXPECT_EQ(buf.body_end(), 8u);
    EXPECT_EQ(buf.to_string(buf.payload(), buf.body_end()), "abc");
    // The second argument is a count, cut to what is left: two bytes from offset 6, and none from
    // an offset past the end.
    EXPECT_EQ(buf.data(6, 100).size(), 2u);
    EXPECT_EQ(buf.data(100, 1).size(), 0u);
    unsigned char* first = nullptr;
    // Covers the whole packet including its header, which is why index 3 is the sequence number.
    EXPECT_EQ(buf.get_data(&first), 8u);
    EXPECT_EQ(first[3], 9);

    auto answer = std::make_shared<buffer>();
    answer->reply_to(std::make_shared<buffer>(buf));
    // The client's packet had number 9, so the answer continues with 10.
    EXPECT_EQ(answer->sequence(), 10);

    buf.prepare_to_read_header();
    EXPECT_EQ(buf.size(), 4u);
    buf.clear();
    EXPECT_EQ(buf.size(), 0u);
}

TEST(mysql_buffer, hexdump_writes_sixteen_bytes_a_line) {
    // Seventeen bytes fill one row of sixteen and start a second, which checks the offset column
    // and the padding. The byte 0x01 is not printable and appears as a dot in the text column.
    bytes raw(17, 'A');
    raw[1] = 0x01;
    testing::internal::CaptureStdout();
    make_buffer(raw)->hexdump("test");
    std::string out = testing::internal::GetCapturedStdout();
    // The log line may share standard output; the dump is what ends it.
    const std::string dump =
        "000000: 41 01 41 41 41 41 41 41 41 41 41 41 41 41 41 41  A.AAAAAAAAAAAAAA\n"
        "000010: 41" +
        std::string(15 * 3, ' ') + "  A\n";
    // Checked first because the subtraction below would wrap around for shorter output and make
    // substr throw.
    ASSERT_GE(out.size(), dump.size());
    EXPECT_EQ(out.substr(out.size() - dump.size()), dump);
}

TEST(mysql_buffer, empty_packet_has_no_command) {
    auto buf = make_buffer({0, 0, 0, 0});
    // A body length of 0 leaves no command byte, so asking for one throws instead of reading past
    // the data.
    EXPECT_THROW(buf->command(), unknown_command);
    // The payload would start behind the end of the body here, and to_string turns such a range
    // into empty text.
    EXPECT_EQ(buf->to_string(buf->payload(), buf->body_end()), "");
}

}  // namespace
}  // namespace mysql
}  // namespace tarnelsql

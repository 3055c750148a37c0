/*
 * Feeds login_request and auth_switch_response with byte sequences and compares the fields they
 * parse. raw() passes on bytes that already have a packet header, even one that does not fit the
 * body, while packet() writes a matching header itself. Captured client responses are parsed whole
 * and then cut at every length; bodies put together by request_body() cover combinations of
 * capability flags and lengths that run past the end. The namespace-level constants are built in
 * the order they are written, so the hex pieces must stay above the packets made from them, and
 * the packets above the tables.
 */
#include <gtest/gtest.h>
#include <openssl/sha.h>

#include <string>
#include <vector>

#include "exception.h"
#include "mysql/buffer.h"
#include "mysql/protocol/capabilities.h"
#include "mysql/protocol/handshake.h"

namespace tarnelsql {
namespace mysql {
namespace protocol {
namespace handshake {
namespace {

using bytes = std::vector<uint8_t>;

// Reads two digits at a time, so "d300" gives the bytes 211 and 0. A single digit left at the end
// is dropped.
bytes from_hex(const std::string& hex) {
    bytes out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

// Adds no closing zero; where the protocol wants one, the caller joins {0} after the text.
bytes text_bytes(const std::string& text) { return bytes(text.begin(), text.end()); }

// One received packet: a header announcing the body, then the body.
buffer::pointer packet(const bytes& body) {
    // The header is a three-byte length and a one-byte sequence number, 4 bytes in all. The
    // truncation test relies on this when it takes the body from offset 4.
    auto buf = std::make_shared<buffer>();
    buf->store_fixlen_int(body.size(), 3);
    buf->store_byte(1);
    buf->store_bytes(body.begin(), body.end());
    return buf;
}

buffer::pointer raw(const bytes& framed) {
    auto buf = std::make_shared<buffer>();
    buf->store_bytes(framed.begin(), framed.end());
    return buf;
}

// Handshake responses of the mariadb 10.11 command-line client (libmariadb 3.3.19), answering a
// greeting whose scramble was "ABCDEFGHIJKLMNOPQRST"; they end in connection attributes.
const std::string attributes_hex =
    "7e035f6f73054c696e75780c5f636c69656e745f6e616d650a6c69626d617269616462045f70696404393038320f5f636c69656e74"
    "5f76657273696f6e06332e332e3139095f706c6174666f726d067838365f36340c70726f6772616d5f6e616d65056d7973716c0c"
    "5f7365727665725f686f7374093132372e302e302e31";
// Follows the four capability bytes and completes the 32 bytes of the fixed part. Numbers are
// little-endian: 00000001 is the packet size 16777216 and 21 the charset 33 that the test expects.
const std::string fixed_hex = "00000001210000000000000000000000000000000000000000000000";
const std::string plugin_hex = "6d7973716c5f6e61746976655f70617373776f726400";

// mariadb -ubob -psecret -Dshop
const bytes client_with_db = from_hex(
    "d3000001"
    "8da2bf"
    "00" +
    fixed_hex + "626f6200" + "1428441590674285e7d03cae7af237504797f70e91" + "73686f7000" + plugin_hex + attributes_hex);
// mariadb -ubob
const bytes client_no_password = from_hex(
    "ba000001"
    "85a2bf"
    "00" +
    fixed_hex + "626f6200" + "00" + plugin_hex + attributes_hex);
// mariadb -ualice -ppw
const bytes client_alice = from_hex(
    "d0000001"
    "85a2bf"
    "00" +
    fixed_hex + "616c69636500" + "1497f116d6bf6c165387d734a262e1f287154b9b66" + plugin_hex + attributes_hex);

// What mysql_native_password makes of a password and the scramble.
bytes scramble(const std::string& password, const std::string& salt) {
    // The result is SHA1(password) XOR SHA1(salt + SHA1(SHA1(password))), always 20 bytes. It is
    // computed here with OpenSSL alone, so the expected values do not depend on the code under
    // test.
    unsigned char stage1[SHA_DIGEST_LENGTH], stage2[SHA_DIGEST_LENGTH], mix[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char*>(password.data()), password.size(), stage1);
    SHA1(stage1, sizeof stage1, stage2);
    // The digest may contain zero bytes, so the string is built with an explicit length.
    std::string salted = salt + std::string(reinterpret_cast<char*>(stage2), sizeof stage2);
    SHA1(reinterpret_cast<const unsigned char*>(salted.data()), salted.size(), mix);
    bytes out(SHA_DIGEST_LENGTH);
    for (int i = 0; i < SHA_DIGEST_LENGTH; ++i) out[i] = stage1[i] ^ mix[i];
    return out;
}

struct captured_case {
    const char* name;
    // Points at one of the packets above, which exist for the whole run.
    const bytes* framed;
    uint32_t capability;
    std::string username;
    bytes auth_data;
    std::string database;
};

// The capabilities are the first four body bytes read as little-endian: 8d a2 bf 00 gives
// 0x00BFA28D. It differs from 0x00BFA285 in the bit 0x08 alone, which announces the database name.
const std::vector<captured_case> captured_cases = {
    {"with database", &client_with_db, 0x00BFA28D, "bob", scramble("secret", "ABCDEFGHIJKLMNOPQRST"), "shop"},
    {"no password", &client_no_password, 0x00BFA285, "bob", {}, ""},
    {"without database", &client_alice, 0x00BFA285, "alice", scramble("pw", "ABCDEFGHIJKLMNOPQRST"), ""},
};

TEST(handshake, real_client_responses) {
    for (const auto& c : captured_cases) {
        login_request req(raw(*c.framed));
        EXPECT_EQ(req.capability, c.capability) << c.name;
        // Checks the sample as well as the parser: the flag decides how the length before the auth
        // data is read.
        EXPECT_TRUE(req.capability & capabilities::plugin_auth_lenenc_client_data) << c.name;
        EXPECT_EQ(req.max_packet_size, 16777216u) << c.name;
        EXPECT_EQ(req.charset, 33) << c.name;
        EXPECT_EQ(req.username, c.username) << c.name;
        EXPECT_EQ(req.auth_data, c.auth_data) << c.name;
        EXPECT_EQ(req.database, c.database) << c.name;
        EXPECT_EQ(req.auth_plugin_name, "mysql_native_password") << c.name;
    }
}

// A part longer than the whole is no error: compare() then sees a shorter string on the left and
// reports a difference.
bool starts_with(const std::string& whole, const std::string& part) { return whole.compare(0, part.size(), part) == 0; }
bool starts_with(const bytes& whole, const bytes& part) {
    // The sizes are compared first because this form of std::equal would read past the end of a
    // shorter whole.
    return part.size() <= whole.size() && std::equal(part.begin(), part.end(), whole.begin());
}

// Every cut of a real response either is refused (shorter than the fixed part) or parses into
// beginnings of the full fields; the header keeps announcing the full length, or is mended.
TEST(handshake, every_truncation_of_real_responses) {
    for (const auto& c : captured_cases) {
        const bytes& full = *c.framed;
        login_request whole(raw(full));
        for (std::size_t cut = 0; cut < full.size(); ++cut) {
            bytes prefix(full.begin(), full.begin() + cut);
            // A cut within the 4 header bytes leaves an empty body. The first cut that is accepted
            // is 36, with 32 body bytes.
            bytes body(prefix.size() > 4 ? prefix.begin() + 4 : prefix.end(), prefix.end());
            for (const auto& buf : {raw(prefix), packet(body)}) {
                if (body.size() < 32) {
                    EXPECT_THROW(login_request{buf}, access_denied) << c.name << " cut " << cut;
                    continue;
                }
                login_request req(buf);
                // The capability lies within the fixed part, so it must be complete here and not
                // just a beginning.
                EXPECT_EQ(req.capability, whole.capability);
                EXPECT_TRUE(starts_with(whole.username, req.username)) << c.name << " cut " << cut;
                EXPECT_TRUE(starts_with(whole.auth_data, req.auth_data)) << c.name << " cut " << cut;
                EXPECT_TRUE(starts_with(whole.database, req.database)) << c.name << " cut " << cut;
                // A plugin name that was cut off entirely passes as an empty string, whereas the
                // fallback mysql_old_password would fail.
                EXPECT_TRUE(starts_with(whole.auth_plugin_name, req.auth_plugin_name)) << c.name << " cut " << cut;
            }
        }
    }
}

TEST(handshake, short_request_is_refused_for_an_empty_user) {
    try {
        // One byte less than the fixed part. The user name comes after it, which is why the
        // message names an empty user.
        login_request req(packet(bytes(31, 0)));
        FAIL() << "parsed a request without its fixed part";
    } catch (const access_denied& e) {
        EXPECT_STREQ(e.what(), "Access denied for user '' (using password: NO)");
    }
    // The fixed part alone: every field is empty.
    login_request req(packet(bytes(32, 0)));
    EXPECT_EQ(req.username, "");
    EXPECT_TRUE(req.auth_data.empty());
    // With all capability bits zero, neither a plugin name nor a secure connection is announced,
    // and the oldest method is assumed.
    EXPECT_EQ(req.auth_plugin_name, "mysql_old_password");
}

// Fixed part with the given capability, then the user name "u" and the rest.
bytes request_body(uint32_t capability, const bytes& rest) {
    // Capability and packet size are written lowest byte first, so FF FF FF 00 is read back as
    // 0x00FFFFFF; the 8 is the charset.
    bytes body = {uint8_t(capability),
                  uint8_t(capability >> 8),
                  uint8_t(capability >> 16),
                  uint8_t(capability >> 24),
                  0xFF,
                  0xFF,
                  0xFF,
                  0x00,
                  0x08};
    // Fills the 9 bytes so far up to the 32 of the fixed part; the user name has to start right
    // there.
    body.resize(32, 0);
    body.insert(body.end(), {'u', 0});
    body.insert(body.end(), rest.begin(), rest.end());
    return body;
}

bytes join(std::vector<bytes> parts) {
    bytes out;
    for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

struct form_case {
    const char* name;
    uint32_t capability;
    // What follows the user name: auth data, then the database if its flag is set, then the plugin
    // name if its flag is set.
    bytes rest;
    bytes auth_data;
    std::string database;
    // Without the plugin flag this is a fallback, mysql_native_password for a secure connection
    // and mysql_old_password otherwise. With the flag set but no bytes left it is empty.
    std::string plugin;
};

constexpr uint32_t protocol_41 = capabilities::protocol_41;
constexpr uint32_t secure = capabilities::secure_connection;
constexpr uint32_t with_db = capabilities::connect_with_db;
constexpr uint32_t plugin = capabilities::plugin_auth;
constexpr uint32_t lenenc = capabilities::plugin_auth_lenenc_client_data;

// The flags choose how the auth data ends: by a length-encoded integer, by a one-byte length, or
// by a zero byte. In the first form FC 2C 01 means a two-byte length, 0x012C = 300. A length
// beyond the end is cut to what is left, so 200 followed by two bytes yields those two.
const std::vector<form_case> form_cases = {
    {"lenenc, database, plugin",
     protocol_41 | secure | lenenc | with_db | plugin,
     join({{3, 1, 0, 2}, text_bytes("db"), {0}, text_bytes("p"), {0}}),
     {1, 0, 2},
     "db",
     "p"},
    {"lenenc with a two-byte length", protocol_41 | lenenc, join({{0xFC, 0x2C, 0x01}, bytes(300, 7)}), bytes(300, 7),
     "", "mysql_old_password"},
    {"lenenc length past the end",
     protocol_41 | lenenc | with_db | plugin,
     {0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 9, 9},
     {9, 9},
     "",
     ""},
    {"secure connection, empty password",
     protocol_41 | secure | with_db | plugin,
     join({{0}, text_bytes("db"), {0}, text_bytes("p"), {0}}),
     {},
     "db",
     "p"},
    {"secure connection, 20 bytes", protocol_41 | secure | with_db, join({{20}, bytes(20, 0), text_bytes("db"), {0}}),
     bytes(20, 0), "db", "mysql_native_password"},
    {"secure connection length past the end", protocol_41 | secure, {200, 1, 2}, {1, 2}, "", "mysql_native_password"},
    {"zero-terminated auth data", protocol_41 | with_db, join({text_bytes("abc"), {0}, text_bytes("db"), {0}}),
     text_bytes("abc"), "db", "mysql_old_password"},
    {"zero-terminated auth data without its zero", protocol_41 | with_db, text_bytes("abc"), text_bytes("abc"), "",
     "mysql_old_password"},
    {"no database flag: the bytes are the plugin",
     protocol_41 | secure | plugin,
     join({{0}, text_bytes("shop"), {0}}),
     {},
     "",
     "shop"},
    {"no database flag, no plugin",
     protocol_41 | secure,
     join({{0}, text_bytes("shop"), {0}}),
     {},
     "",
     "mysql_native_password"},
    {"database without its zero",
     protocol_41 | secure | with_db | plugin,
     join({{0}, text_bytes("shop")}),
     {},
     "shop",
     ""},
    {"old client", 0, join({text_bytes("x"), {0}}), text_bytes("x"), "", "mysql_old_password"},
};

TEST(handshake, response_forms) {
    for (const auto& c : form_cases) {
        login_request req(packet(request_body(c.capability, c.rest)));
        EXPECT_EQ(req.capability, c.capability) << c.name;
        EXPECT_EQ(req.max_packet_size, 0x00FFFFFFu) << c.name;
        EXPECT_EQ(req.charset, 8) << c.name;
        EXPECT_EQ(req.username, "u") << c.name;
        EXPECT_EQ(req.auth_data, c.auth_data) << c.name;
        EXPECT_EQ(req.database, c.database) << c.name;
        EXPECT_EQ(req.auth_plugin_name, c.plugin) << c.name;
    }
}

TEST(handshake, debug_text_leaves_out_the_auth_data) {
    // The three auth bytes must appear nowhere in the text. The capability has no database flag,
    // so "shop" is not taken as one and DATABASE stays empty.
    login_request req(packet(request_body(0xA685, join({{3, 'x', 'y', 'z'}, text_bytes("shop"), {0}}))));
    // The parsed charset, 8, has the same digit in decimal and hexadecimal; 33 shows that it is
    // printed in hexadecimal, as 0x21.
    req.charset = 33;
    EXPECT_EQ(req.to_string(),
              "HANDSHAKE RESPONSE\n  CAPABILITY: 0xa685\n  MAX_PACKET_SIZE: 16777215\n  CHARSET: 0x21\n"
              "  USERNAME: u\n  DATABASE: \n  AUTH_PLUGIN_NAME: mysql_native_password\n");
}

TEST(handshake, auth_switch_response_keeps_every_byte) {
    // A reader that stopped at the first zero byte would return just {1}.
    bytes with_zeros = {1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 8, 0, 9, 0, 10, 0};
    EXPECT_EQ(auth_switch_response(packet(with_zeros)).auth_data, with_zeros);
    EXPECT_TRUE(auth_switch_response(packet({})).auth_data.empty());
    // A header that announces more than arrived yields what is there.
    EXPECT_EQ(auth_switch_response(raw({20, 0, 0, 3, 1, 2})).auth_data, (bytes{1, 2}));
    // Not even a header arrived, and the result is still empty data rather than an exception.
    EXPECT_TRUE(auth_switch_response(raw({})).auth_data.empty());
}

}  // namespace
}  // namespace handshake
}  // namespace protocol
}  // namespace mysql
}  // namespace tarnelsql

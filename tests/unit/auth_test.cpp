/*
 * Tests the password hashing behind MySQL native login: recognising a hash as text, turning it
 * into bytes and back, and checking a client's answer to a challenge. One digest, the double SHA1
 * of a known password, runs through several cases, so the parser, the digest functions and the
 * answer check are held to the same value. The client's side is worked out separately through
 * OpenSSL, so an error in the tested digest code cannot cancel itself out in the login check.
 */
#include <gtest/gtest.h>
#include <openssl/sha.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "args.h"
#include "mysql/auth.h"
#include "stream_capture.h"

namespace tarnelsql::mysql::protocol::auth {
namespace {

struct sha1_case {
    std::string text;
    bool accepted;
};

TEST(auth, is_sha1_accepts_exactly_forty_hex_digits) {
    const std::string forty = "0123456789abcdefABCDEF0123456789abcdefAB";
    // The accepted text mixes both cases of letter. The last row has the right length but holds
    // zero bytes, so length alone is not enough.
    const std::vector<sha1_case> cases = {
        {forty, true},
        {"DA39A3EE5E6B4B0D3255BFEF95601890AFD80709", true},
        {"da39a3ee5e6b4b0d3255bfef95601890afd80709", true},
        {forty.substr(0, 39), false},
        {forty + "0", false},
        {"g" + forty.substr(1), false},
        {" " + forty.substr(1), false},
        {"", false},
        {std::string(40, '\0'), false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_sha1(c.text), c.accepted) << c.text;
}

TEST(auth, is_hash_counts_bytes) {
    // The second argument counts bytes, two digits each: 00ff is 2 bytes, not 3. Zero bytes are
    // refused although the empty text has a matching length.
    EXPECT_TRUE(is_hash("00ff", 2));
    EXPECT_FALSE(is_hash("00ff", 3));
    EXPECT_FALSE(is_hash("", 0));
}

TEST(auth, digests_of_published_vectors) {
    EXPECT_EQ(to_string(md5("")), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(to_string(md5("abc")), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(to_string(sha1("")), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    EXPECT_EQ(to_string(sha1("abc")), "a9993e364706816aba3e25717850c26c9cd0d89d");
    // The outer call hashes the 20 raw bytes of the inner digest, not its 40 hex digits; this
    // double digest is the stored form of a password.
    EXPECT_EQ(to_string(sha1(sha1("password"))), "24e8bc4fafebcae1168ab413a8a43fab4e033c96");
}

TEST(auth, from_string_reads_either_case) {
    const std::string lower = "24e8bc4fafebcae1168ab413a8a43fab4e033c96";
    std::string upper = lower;
    for (char& c : upper) c = static_cast<char>(std::toupper(c));
    EXPECT_EQ(to_string(from_string<sha1_t>(lower)), lower);
    EXPECT_EQ(to_string(from_string<sha1_t>(upper)), lower);
    EXPECT_EQ(from_string<sha1_t>(lower), sha1(sha1("password")));
}

struct bad_hash_case {
    std::string text;
    std::string message;
};

TEST(auth, from_string_refuses_what_is_not_forty_hex_digits) {
    const std::string hash = "24e8bc4fafebcae1168ab413a8a43fab4e033c96";
    // The rows with a sign or a blank in front matter because C number parsers accept both, so a
    // digit pair read as a number would let them through.
    const std::vector<bad_hash_case> cases = {
        {"", "Given hash is too short"},
        {hash.substr(0, 38), "Given hash is too short"},
        {hash.substr(0, 39), "Given hash is too long"},
        {hash + "0", "Given hash is too long"},
        {hash + "00", "Given hash is too long"},
        {"g" + hash.substr(1), "Given hash is not hexadecimal"},
        {hash.substr(0, 39) + "x", "Given hash is not hexadecimal"},
        {"-1" + hash.substr(2), "Given hash is not hexadecimal"},
        {" 1" + hash.substr(2), "Given hash is not hexadecimal"},
    };
    for (const auto& c : cases) {
        try {
            from_string<sha1_t>(c.text);
            ADD_FAILURE() << "accepted " << c.text;
        } catch (const std::exception& e) {
            EXPECT_EQ(e.what(), c.message) << c.text;
        }
    }
}

sha1_t array_of(const unsigned char* digest) {
    sha1_t out;
    std::copy(digest, digest + SHA1_LEN, out.begin());
    return out;
}

// The client's side of mysql_native_password, written out with OpenSSL's one-shot SHA1.
sha1_t client_response(const std::string& password, const std::string& challenge) {
    unsigned char stage1[SHA_DIGEST_LENGTH], stage2[SHA_DIGEST_LENGTH], mix[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char*>(password.data()), password.size(), stage1);
    SHA1(stage1, sizeof stage1, stage2);
    // The length is passed because a digest may hold a zero byte, at which a plain C string would
    // end.
    std::string salted = challenge + std::string(reinterpret_cast<char*>(stage2), sizeof stage2);
    SHA1(reinterpret_cast<const unsigned char*>(salted.data()), salted.size(), mix);
    // The answer is SHA1(password) XOR SHA1(challenge + SHA1(SHA1(password))). The server knows
    // the double digest, so it can undo the XOR, hash the result once more and compare.
    for (int i = 0; i < SHA_DIGEST_LENGTH; ++i) mix[i] ^= stage1[i];
    return array_of(mix);
}

sha1_t challenge_of(const std::string& text) {
    sha1_t out{};
    // text must have at least SHA1_LEN characters, or the copy reads past its end.
    std::copy(text.begin(), text.begin() + SHA1_LEN, out.begin());
    return out;
}

TEST(auth, verify_response_accepts_only_the_right_password) {
    const std::string scramble = "ABCDEFGHIJKLMNOPQRST";
    const sha1_t challenge = challenge_of(scramble);
    const sha1_t stored = from_string<sha1_t>("24e8bc4fafebcae1168ab413a8a43fab4e033c96");  // "password"

    EXPECT_TRUE(verify_response(challenge, client_response("password", scramble), stored));
    EXPECT_FALSE(verify_response(challenge, client_response("Password", scramble), stored));
    EXPECT_FALSE(verify_response(challenge, client_response("password", "ABCDEFGHIJKLMNOPQRSU"), stored));

    sha1_t flipped = client_response("password", scramble);
    // One changed bit in the last byte shows that the comparison reaches the end of the digest.
    flipped[19] ^= 1;
    EXPECT_FALSE(verify_response(challenge, flipped, stored));
    EXPECT_FALSE(verify_response(challenge, sha1_t{}, stored));
    // Knowing the stored hash alone is not enough to answer with it.
    EXPECT_FALSE(verify_response(challenge, stored, stored));
}

TEST(auth, print_hash_writes_the_configuration_line_and_not_the_password) {
    args a;
    a.config_file = "/etc/tarnelsql.cnf";
    a.password = "password";
    testing::stream_capture out(std::cout);
    print_hash(a);
    EXPECT_EQ(out.text(),
              "To use this password as TarnelSQL root password, add the following to the configuration file at "
              "'/etc/tarnelsql.cnf' :\n"
              "root-pwhash = 24e8bc4fafebcae1168ab413a8a43fab4e033c96\n");
}

}  // namespace
}  // namespace tarnelsql::mysql::protocol::auth

#include <gtest/gtest.h>

#include "mysql/auth.h"

namespace tarnelsql::mysql::protocol::auth {
namespace {

struct sha1_case {
    std::string text;
    bool accepted;
};

TEST(auth, is_sha1_accepts_exactly_forty_hex_digits) {
    const std::string forty = "0123456789abcdefABCDEF0123456789abcdefAB";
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
    EXPECT_TRUE(is_hash("00ff", 2));
    EXPECT_FALSE(is_hash("00ff", 3));
    EXPECT_FALSE(is_hash("", 0));
}

}  // namespace
}  // namespace tarnelsql::mysql::protocol::auth

#include <gtest/gtest.h>

#include <stdexcept>

#include "base64/base64.h"

namespace {

TEST(base64, encodes_rfc_vectors) {
    const std::vector<std::pair<std::string, std::string>> vectors = {
        {"", ""}, {"a", "YQ=="}, {"ab", "YWI="}, {"abc", "YWJj"}, {"foobar", "Zm9vYmFy"}, {"fooba", "Zm9vYmE="},
    };
    for (const auto& [plain, encoded] : vectors) {
        EXPECT_EQ(base64_encode(plain), encoded);
        EXPECT_EQ(base64_decode(encoded), plain);
    }
}

TEST(base64, url_alphabet_uses_dot_padding) {
    const std::string bytes("\xfb\xff", 2);
    EXPECT_EQ(base64_encode(bytes, false), "+/8=");
    EXPECT_EQ(base64_encode(bytes, true), "-_8.");
    EXPECT_EQ(base64_decode(std::string("-_8.")), bytes);
}

TEST(base64, pem_breaks_after_64_characters) {
    EXPECT_EQ(base64_encode_pem(std::string(48, 'x')).find('\n'), std::string::npos);
    const std::string broken = base64_encode_pem(std::string(49, 'x'));
    EXPECT_EQ(broken.find('\n'), 64u);
    EXPECT_EQ(std::count(broken.begin(), broken.end(), '\n'), 1);
    EXPECT_NE(broken.back(), '\n');
    EXPECT_EQ(base64_encode_mime(std::string(58, 'x')).find('\n'), 76u);
}

TEST(base64, decoder_accepts_loose_padding_and_rejects_garbage) {
    EXPECT_EQ(base64_decode(std::string("YQ")), "a");
    EXPECT_EQ(base64_decode(std::string("YQ..")), "a");
    EXPECT_EQ(base64_decode(std::string("YQ==YQ==")), "aa");
    EXPECT_THROW(base64_decode(std::string("Y")), std::runtime_error);
    EXPECT_THROW(base64_decode(std::string("=YQ=")), std::runtime_error);
    EXPECT_THROW(base64_decode(std::string("YW J")), std::runtime_error);
}

TEST(base64, removes_line_feeds_but_not_carriage_returns) {
    EXPECT_EQ(base64_decode(std::string("YW\nJj"), true), "abc");
    EXPECT_THROW(base64_decode(std::string("YW\r\nJj"), true), std::runtime_error);
}

TEST(base64, round_trips_every_byte) {
    std::string all;
    for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
    for (size_t n = 0; n <= all.size(); n += 37) {
        const std::string part = all.substr(0, n);
        EXPECT_EQ(base64_decode(base64_encode(part, true)), part);
        EXPECT_EQ(base64_decode(base64_encode_mime(part), true), part);
    }
}

}  // namespace

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "utils/like.h"

namespace tarnelsql::utils {
namespace {

struct text_case {
    std::string like;
    std::string expected;
};

TEST(like_to_regex_base, translates_patterns) {
    const std::vector<text_case> cases = {
        {"abc", "^abc$"},
        {"%abc%", "abc"},
        {"%my-db:1%", "my-db:1"},
        {"%a_b%", "a.b"},  // "_" is any one character in the short form too
        {"%a b%", "^.*a b.*$"},
        {"a%b_c", "^a.*b.c$"},
        {"%", "^.*$"},
        {"%%", "^.*.*$"},
        {"", "^$"},
        {"a.b", R"(^a\.b$)"},
        {"(x)", R"(^\(x\)$)"},
        {"x]y", "^x]y$"},
        {R"(50\%)", R"(^50\%$)"},
        {R"(abc\)", R"(^abc\\$)"},  // a final backslash is a literal backslash, not an escaped anchor
        {R"(a\d\W)", "^adW$"},      // an escaped letter is the letter, not a class
        {"[{}]*+?|^$", R"(^\[\{\}]\*\+\?\|\^\$$)"},
        {"a-b/c", "^a-b/c$"},
        {R"(%a\_b%)", R"(^.*a\_b.*$)"},
        // a NUL byte, escaped or not, is written as its escape: BSON cannot hold it in a regex
        {std::string("a\0%", 3), R"(^a\x00.*$)"},
        {std::string("%a\0b%", 5), R"(^.*a\x00b.*$)"},
        {std::string("a\\\0", 3), R"(^a\x00$)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(like_to_regex_base(c.like), c.expected) << "pattern: " << c.like;
    }
}

TEST(like_to_regex_base, long_simple_pattern_is_checked_without_regex) {
    // std::regex recursion would overflow the stack here.
    const std::string word(300000, 'a');
    EXPECT_EQ(like_to_regex_base("%" + word + "%"), word);
}

TEST(like_to_regex, wraps_body_in_slashes) {
    const std::vector<text_case> cases = {
        {"%abc%", "/abc/i"},
        {"abc", "/^abc$/i"},
        {"a/b", "/^a/b$/i"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(like_to_regex(c.like), c.expected) << "pattern: " << c.like;
    }
}

TEST(like_to_std_regex_string, translates_without_anchors) {
    const std::vector<text_case> cases = {
        {"%abc%", ".*abc.*"}, {"a%b_c", "a.*b.c"}, {R"(abc\)", R"(abc\)"}, {R"(a\%b)", R"(a\%b)"}, {"t.1", R"(t\.1)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(like_to_std_regex_string(c.like), c.expected) << "pattern: " << c.like;
    }
}

struct match_case {
    std::string like;
    std::string name;
    bool matches;
};

TEST(like_to_std_regex, matches_whole_names) {
    const std::vector<match_case> cases = {
        {"abc%", "ABCdef", true},
        {"abc%", "xabc", false},
        {"abc", "abc", true},
        {"abc", "abcd", false},
        {"", "", true},
        {"", "a", false},
        {"%", "", true},
        {"%", "anything", true},
        {"_", "", false},
        {"_", "x", true},
        {"_", "xy", false},
        {"a_c", "abc", true},
        {"a_c", "ac", false},
        {"%b%", "abc", true},
        {"%b%", "ac", false},
        {"a%c%e", "abcde", true},
        {"a%c%e", "abcdf", false},
        {"%a%a%", "banana", true},
        {"%%a", "ba", true},
        {"t.1", "t.1", true},
        {"t.1", "tx1", false},  // a dot is literal, not a regex wildcard
        {"(x)*", "(x)*", true},
        {"(x)*", "xx", false},
        {R"(50\%)", "50%", true},
        {R"(50\%)", "500", false},
        {R"(a\_b)", "a_b", true},
        {R"(a\_b)", "axb", false},
        {R"(a\\b)", R"(a\b)", true},
        {R"(\d)", "d", true},  // an escaped letter is the letter itself
        {R"(\d)", "5", false},
        {"MiXeD", "mixed", true},
        {"%_%", "", false},
        {"%_%", "a", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(like_to_std_regex(c.like).matches(c.name), c.matches) << "pattern: " << c.like << " name: " << c.name;
    }
}

TEST(like_to_std_regex, trailing_backslash_is_an_error) {
    EXPECT_THROW(like_to_std_regex(R"(abc\)"), std::regex_error);
}

TEST(like_to_std_regex, pathological_patterns_finish) {
    // Backtracking matchers take exponential time on these; a hang shows as a timeout.
    const std::string name(60, 'a');
    const std::vector<match_case> cases = {
        {"%%%%%%%%%%%%%%%%%%%%%x", name, false},
        {"%%%%%%%%%%%%%%%%%%%%%x", name + "x", true},
        {"%_%_%_%_%_%_%#", name, false},
        {"%_%_%_%_%_%_%#", name + "#", true},
        {"%a%a%a%a%a%a%a%a%a%a%a%a%b", name, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(like_to_std_regex(c.like).matches(c.name), c.matches) << "pattern: " << c.like;
    }
}

}  // namespace
}  // namespace tarnelsql::utils

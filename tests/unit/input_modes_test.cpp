#include <gtest/gtest.h>

#include <sstream>

#include "input_modes.h"

namespace tarnelsql {
namespace {

struct stdin_case {
    const char* name;
    const char* input;
    std::vector<std::string> statements;
    const char* output;
};

class noninteractive : public ::testing::TestWithParam<stdin_case> {};

TEST_P(noninteractive, forms_statements_from_blocks_of_lines) {
    const auto& c = GetParam();
    std::istringstream in(c.input);
    std::ostringstream out;
    std::vector<std::string> seen;
    run_noninteractive(in, out, [&](const std::string& sql) {
        seen.push_back(sql);
        out << "<" << seen.size() << ">";
    });
    EXPECT_EQ(seen, c.statements);
    EXPECT_EQ(out.str(), c.output);
}

INSTANTIATE_TEST_SUITE_P(
    cases, noninteractive,
    ::testing::Values(
        stdin_case{"two_lines_one_statement", "SELECT a\nFROM t\n\n", {"SELECT a\nFROM t\n"}, "<1>\n"},
        stdin_case{"unclosed_block_is_dropped", "SELECT 1\n\nSELECT 2\n", {"SELECT 1\n"}, "<1>\n"},
        stdin_case{"last_line_without_terminator_stays_pending", "SELECT 1", {}, ""},
        stdin_case{"several_empty_lines_add_nothing", "\n\nSELECT 1\n\n\n\nSELECT 2\n\n",
                   {"SELECT 1\n", "SELECT 2\n"}, "<1>\n<2>\n"},
        stdin_case{"blank_line_is_part_of_statement", "SELECT 1\n   \nFROM t\n\n", {"SELECT 1\n   \nFROM t\n"},
                   "<1>\n"},
        stdin_case{"carriage_return_line_is_text", "SELECT 1\r\n\r\n\n", {"SELECT 1\r\n\r\n"}, "<1>\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(completion, offers_keywords_by_first_character) {
    EXPECT_EQ(completion("i"), (std::vector<std::string>{"insert"}));
    EXPECT_EQ(completion("sel"), (std::vector<std::string>{"select", "set", "show"}));
    EXPECT_TRUE(completion("S").empty());
    EXPECT_TRUE(completion("").empty());
    EXPECT_TRUE(completion("x").empty());
}

}  // namespace
}  // namespace tarnelsql

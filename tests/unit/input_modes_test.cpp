/*
 * Checks how run_noninteractive splits a stream into statements and which words completion offers.
 * Each table row is fed through a string stream, and a callback records the statements in the
 * order they are handed over.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "input_modes.h"

namespace tarnelsql {
namespace {

struct stdin_case {
    // Also becomes the suffix of the test name, so it must be unique and made of letters, digits
    // and underscores.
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
        // The marker goes to the same stream as the output of run_noninteractive, so "<1>\n<2>\n"
        // shows that a line end is written after each callback and not at the end of the run.
        out << "<" << seen.size() << ">";
    });
    EXPECT_EQ(seen, c.statements);
    EXPECT_EQ(out.str(), c.output);
}

// Every line of a statement ends in "\n", even if the input had "\r\n" or no line end at all. A
// line of nothing but white space closes an open statement and is otherwise skipped.
INSTANTIATE_TEST_SUITE_P(
    cases, noninteractive,
    ::testing::Values(
        stdin_case{"two_lines_one_statement", "SELECT a\nFROM t\n\n", {"SELECT a\nFROM t\n"}, "<1>\n"},
        stdin_case{"end_of_input_closes_the_open_statement",
                   "SELECT 1\n\nSELECT 2\n",
                   {"SELECT 1\n", "SELECT 2\n"},
                   "<1>\n<2>\n"},
        stdin_case{"last_line_without_terminator_is_translated", "SELECT 1", {"SELECT 1\n"}, "<1>\n"},
        stdin_case{"empty_input_translates_nothing", "", {}, ""},
        stdin_case{"only_empty_lines_translate_nothing", "\n \n\t\n\r\n", {}, ""},
        stdin_case{"several_empty_lines_add_nothing",
                   "\n\nSELECT 1\n\n\n\nSELECT 2\n\n",
                   {"SELECT 1\n", "SELECT 2\n"},
                   "<1>\n<2>\n"},
        stdin_case{
            "blank_line_closes_the_statement", "SELECT 1\n   \nFROM t\n\n", {"SELECT 1\n", "FROM t\n"}, "<1>\n<2>\n"},
        stdin_case{
            "tab_line_closes_the_statement", "SELECT 1\n \t \nSELECT 2", {"SELECT 1\n", "SELECT 2\n"}, "<1>\n<2>\n"},
        stdin_case{"crlf_line_ends",
                   "SELECT a\r\nFROM t\r\n\r\nSELECT 2\r\n",
                   {"SELECT a\nFROM t\n", "SELECT 2\n"},
                   "<1>\n<2>\n"},
        stdin_case{"crlf_blank_line_closes_the_statement",
                   "SELECT 1\r\n  \r\nSELECT 2\r\n\r\n",
                   {"SELECT 1\n", "SELECT 2\n"},
                   "<1>\n<2>\n"},
        stdin_case{"carriage_return_inside_a_line_stays", "SELECT 'a\rb'\n", {"SELECT 'a\rb'\n"}, "<1>\n"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(completion, offers_keywords_by_first_character) {
    EXPECT_EQ(completion("i"), (std::vector<std::string>{"insert"}));
    // Only the first character counts: "sel" also brings set and show. The match is
    // case-sensitive, so "S" finds nothing.
    EXPECT_EQ(completion("sel"), (std::vector<std::string>{"select", "set", "show"}));
    EXPECT_TRUE(completion("S").empty());
    EXPECT_TRUE(completion("").empty());
    EXPECT_TRUE(completion("x").empty());
}

}  // namespace
}  // namespace tarnelsql

#include "mysql/parser.h"

#include <gtest/gtest.h>

#include "exception.h"

namespace {

using tarnelsql::mysql::parser;

const std::string syntax_message =
    "You have an error in your SQL syntax: check the manual that corresponds to your TarnelSQL server "
    "version for the right syntax to use: ";

TEST(parser, parses_a_statement) {
    parser p("test");
    EXPECT_NE(p.get_lex("SELECT a, b FROM t WHERE a > 1 ORDER BY b"), nullptr);
    EXPECT_NE(p.get_thd(), nullptr);
}

TEST(parser, syntax_error_names_the_statement) {
    const std::string sql = "SELEC a FROM t";
    parser p("test");
    try {
        p.get_lex(sql);
        FAIL() << "no parse_error";
    } catch (const tarnelsql::parse_error& e) {
        EXPECT_EQ(e.to_string(), "ERROR 1064 (TLX13): " + syntax_message + sql);
    }
}

}  // namespace

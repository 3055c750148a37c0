/*
 * Checks that bounded_statement refuses a text with more than max_selects SELECT words and
 * otherwise hands back its argument. The texts are built from max_selects itself, so the cases
 * move with the bound.
 */
#include "query/statement_bounds.h"

#include <gtest/gtest.h>

#include <string>

#include "exception.h"

namespace {

// `count` copies of `word`, each followed by `separator` but the last.
std::string repeated(const std::string& word, int count, const std::string& separator) {
    // The separator goes in front of each word but the first; a count of 0 gives an empty text.
    std::string text;
    for (int i = 0; i < count; ++i) text += (i == 0 ? "" : separator) + word;
    return text;
}

struct bound_case {
    const char* what;
    std::string sql;
    bool refused;
};

TEST(statement_bounds, counts_the_selects_of_a_statement) {
    using tarnelsql::query::max_selects;
    // A SELECT counts as a whole word in any letter case and outside quotes. Joined by "_" the
    // words form one long name and count as none. The escaped quote must not end its text, or the
    // words after it would be counted.
    const bound_case cases[] = {
        {"one SELECT", "SELECT 1", false},
        {"as many as the bound", repeated("select", max_selects, " "), false},
        // The shortest text over the bound: SELECT words one blank apart.
        {"one over the bound", repeated("select", max_selects + 1, " "), true},
        {"one over, any case", repeated("SeLeCt", max_selects + 1, "\n"), true},
        {"one over, in a long statement", repeated("SELECT a FROM t", max_selects + 1, " UNION "), true},
        {"no word boundary", repeated("select", max_selects + 1, "_"), false},
        {"inside a quoted text", "SELECT '" + repeated("select", max_selects + 1, " ") + "'", false},
        {"inside a quoted name", "SELECT 1 AS `" + repeated("select", max_selects + 1, " ") + "`", false},
        {"after an escaped quote", "SELECT 'it\\'s " + repeated("select", max_selects + 1, " ") + "'", false},
    };
    for (const auto& c : cases) {
        // An accepted statement is compared by address: the function returns a reference to its
        // argument, not a copy.
        if (c.refused)
            EXPECT_THROW(tarnelsql::query::bounded_statement(c.sql), tarnelsql::not_supported) << c.what;
        else
            EXPECT_EQ(&tarnelsql::query::bounded_statement(c.sql), &c.sql) << c.what;
    }
}

}  // namespace

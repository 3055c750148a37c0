/*
 * Checks that the exception classes turn their arguments into the expected error code, state and
 * message. Each table row holds a function that throws one exception; the test calls it, catches
 * the result through the common base class and compares the parts and the full line from
 * to_string. Two more tests look at that line alone, one of them with messages that quote text
 * containing line breaks. Messages are compared character by character, so a changed space or
 * quote fails.
 */
#include <gtest/gtest.h>

#include <functional>

#include "exception.h"

namespace tarnelsql {
namespace {

// The throw is wrapped in a function, so building the table throws nothing and each row raises its
// exception only when the test calls it.
struct error_case {
    std::function<void()> raise;
    int32_t code;
    const char* state;
    const char* message;
};

// Classes may share a code, as 1286 does for an unknown backend and one that is too old, but each
// has its own state. Some classes have two rows for their variants: an empty reason leaves out the
// colon, a database and table are joined as 'db.t', and a type value without a name is shown as
// '?'.
const std::vector<error_case> error_table = {
    {[] { throw collection_not_found("orders"); }, 1146, "TLX02", "Collection 'orders' does not exist"},
    {[] { throw operator_not_implemented("a+b", ""); }, 1235, "TLX03", "Expression 'a+b' not implemented in TarnelSQL"},
    {[] { throw operator_not_implemented("a+b", "why"); }, 1235, "TLX03",
     "Expression 'a+b' not implemented in TarnelSQL: why"},
    {[] { throw unknown_column("x", "field list"); }, 1054, "TLX04", "Unknown column 'x' in 'field list'"},
    {[] { throw unknown_column("db", "t", "x"); }, 1054, "TLX04", "Unknown column 'x' in 'db.t'"},
    {[] { throw out_of_range("maxTimeMS", "abc", "must be a number"); }, 1231, "TLX05",
     "Wrong value abcfor 'maxTimeMS' - must be a number"},
    {[] { throw unknown_command("COM_STMT_PREPARE"); }, 1064, "TLX06", "Unknown command COM_STMT_PREPARE"},
    {[] { throw auth_not_implemented("sha256"); }, 1251, "TLX07", "Authentication method sha256 not implemented"},
    {[] { throw access_denied("bob", false); }, 1045, "TLX08", "Access denied for user 'bob' (using password: NO)"},
    {[] { throw access_denied("bob", true); }, 1045, "TLX08", "Access denied for user 'bob' (using password: YES)"},
    {[] { throw hash_not_allowed(); }, 1132, "TLX09",
     "Password must be specified using 'IDENTIFIED BY PASSWORD' syntax"},
    {[] { throw user_already_exists(); }, 1396, "TLX10", "Cannot create a user that already exists"},
    {[] { throw backend_error("ping", "down"); }, 1219, "TLX11", "Error while executing 'ping', error: down"},
    {[] { throw no_permission_to_create_user(); }, 1211, "TLX12", "Cannot create user - must be logged in as root"},
    {[] { throw parse_error("SELEC 1"); }, 1064, "TLX13",
     "You have an error in your SQL syntax: check the manual that corresponds to your TarnelSQL server version "
     "for the right syntax to use: SELEC 1"},
    {[] { throw unknown_table("orders"); }, 1051, "TLX14", "Unknown table 'orders'"},
    {[] { throw not_supported(""); }, 1235, "TLX15", " not supported yet in TarnelSQL"},
    {[] { throw missing_match_in_join("t"); }, 1235, "TLX16",
     "Unrestricted cross joins are unsupported in TarnelSQL. Table 't' is missing a join condition."},
    {[] { throw ambiguous_column("id", "where clause"); }, 1054, "TLX17", "Column 'id' in 'where clause' is ambiguous"},
    {[] { throw unknown_backend("x"); }, 1286, "TLX18", "Unknown backend: x"},
    {[] { throw backend_too_old("1.0"); }, 1286, "TLX19", "Backend too old: 1.0"},
    {[] { throw syntax_error("bad"); }, 1149, "TLX20", "Syntax Error: bad"},
    {[] { throw column_type_not_supported(bsoncxx::type::k_codewscope); }, 1367, "TLX21",
     "Column type codewscope not supported"},
    {[] { throw column_type_not_supported(static_cast<bsoncxx::type>(0x42)); }, 1367, "TLX21",
     "Column type ? not supported"},
    {[] { throw cannot_parse_date("2020-13-01"); }, 1367, "TLX22", "Cannot parse date: 2020-13-01"},
};

TEST(exception, every_class_carries_its_code_state_and_message) {
    for (const auto& c : error_table) {
        try {
            c.raise();
            // A row that throws nothing would skip the checks in the handler, so it has to fail
            // here.
            FAIL() << "nothing thrown for " << c.message;
        } catch (const tarnelsql::exception& e) {
            EXPECT_EQ(e.code(), c.code) << c.message;
            EXPECT_EQ(e.state(), c.state) << c.message;
            // Both sides are character pointers; EXPECT_EQ would compare their addresses, not the
            // text.
            EXPECT_STREQ(e.what(), c.message);
            EXPECT_EQ(e.to_string(), "ERROR " + std::to_string(c.code) + " (" + c.state + "): " + c.message);
        }
    }
}

TEST(exception, to_string_of_unknown_table) {
    // The line is written out whole here, while the table test puts its expected line together
    // from the row's parts.
    EXPECT_EQ(unknown_table("orders").to_string(), "ERROR 1051 (TLX14): Unknown table 'orders'");
}

TEST(exception, error_line_is_one_line_whatever_the_message_quotes) {
    // Each line break character becomes one space and the one at the end is dropped, so "\r\n"
    // leaves two spaces between FROM and sales.
    const parse_error e("SELECT id\nFROM\r\nsales\n");
    EXPECT_EQ(e.to_string(),
              "ERROR 1064 (TLX13): You have an error in your SQL syntax: check the manual that corresponds to your "
              "TarnelSQL server version for the right syntax to use: SELECT id FROM  sales");
    // The same holds for another class and for a break inside a quoted name, which keeps its
    // closing quote on the same line.
    EXPECT_EQ(unknown_column("two\nlines", "field list").to_string(),
              "ERROR 1054 (TLX04): Unknown column 'two lines' in 'field list'");
}

}  // namespace
}  // namespace tarnelsql

// SET through the statement object: which assignments change the session's options, and
// which texts are refused.
#include <gtest/gtest.h>

#include <memory>

#include "../common/test_session.h"
#include "exception.h"
#include "query/query.h"
#include "query/query_set.h"
#include "response/simple.h"

namespace {

using tarnelsql::query::query;

struct options {
    long long max_time_ms;
    int optimizer, explicit_order, group_first;
};

struct set_case {
    std::string sql;
    options after;
    int error;  // 0, or the error code the statement raises
};

class statement_set : public ::testing::TestWithParam<set_case> {
protected:
    tarnelsql::test_session s{EXAMPLES_DIR "/schema.json"};
};

// Every case starts from the defaults: 100000, 1, 0, 0.
const set_case set_cases[] = {
    {"SET @maxTimeMS = 5000", {5000, 1, 0, 0}, 0},
    {"set @maxTimeMS=2147483647;", {2147483647, 1, 0, 0}, 0},
    {"SET @maxTimeMS = (5000)", {5000, 1, 0, 0}, 0},
    {"SET @maxTimeMS := 7", {7, 1, 0, 0}, 0},
    {"SET @tarnelwOptimizer := 0", {100000, 0, 0, 0}, 0},
    {"SET @maxTimeMS = 5, @groupFirst = 1", {5, 1, 0, 1}, 0},
    {"SET @groupFirst = 1, @explicitTableOrder = 1, @tarnelwOptimizer = -3", {100000, -3, 1, 1}, 0},
    {"SET /* a, b */ @groupFirst = 2, @other = 'x,y', @explicitTableOrder = 4", {100000, 1, 4, 2}, 0},
    {"SET NAMES utf8", {100000, 1, 0, 0}, 0},
    {"SET autocommit = 1, sql_mode = 'ANSI'", {100000, 1, 0, 0}, 0},
    // Option names ignore letter case, as MySQL's variable names do.
    {"SET @MaxTimeMs = 5", {5, 1, 0, 0}, 0},
    {"SET @maxtimems = 7, @GROUPFIRST = 2", {7, 1, 0, 2}, 0},
    {"SET @maxTimeMS = 0", {100000, 1, 0, 0}, 1231},
    {"SET @maxTimeMS = -5", {100000, 1, 0, 0}, 1231},
    {"SET @maxTimeMS = 'abc'", {100000, 1, 0, 0}, 1231},
    {"SET @maxTimeMS = 2147483648", {100000, 1, 0, 0}, 1231},
    // Only a literal integer is taken: an expression is refused, not cut.
    {"SET @maxTimeMS = 12 + 1", {100000, 1, 0, 0}, 1231},
    {"SET @groupFirst = 'x'", {100000, 1, 0, 0}, 1231},
    {"SET @groupFirst = 99999999999", {100000, 1, 0, 0}, 1231},
    // Every value is checked before any is kept: a refused one leaves all unchanged.
    {"SET @groupFirst = 3, @maxTimeMS = 0", {100000, 1, 0, 0}, 1231},
    {"SET @groupFirst = 3, @x = 1 + 1", {100000, 1, 0, 0}, 1235},
    // Executable comments: what the engine runs is applied, a newer version's text is not.
    {"/*!40101 SET @groupFirst = 2 */", {100000, 1, 0, 2}, 0},
    {"SET @maxTimeMS = 5000 /*!50000 , @groupFirst = 1 */", {5000, 1, 0, 1}, 0},
    {"SET @maxTimeMS = 5000 /*M!100100 , @groupFirst = 1 */", {5000, 1, 0, 1}, 0},
    {"SET /*! @explicitTableOrder = 3, */ @groupFirst = 4", {100000, 1, 3, 4}, 0},
    {"SET @maxTimeMS = 5000 /*!999999 , @groupFirst = 1 */", {5000, 1, 0, 0}, 0},
    {"SET @maxTimeMS = 5000 /*!101119 , @groupFirst = 1 */", {5000, 1, 0, 0}, 0},
    {"SET @maxTimeMS = 5000 /*!101118 , @groupFirst = 1 */", {5000, 1, 0, 1}, 0},
    // MySQL 5.7 and later: skipped by the engine unless marked as its own.
    {"SET @maxTimeMS = 5000 /*!50700 , @groupFirst = 1 */", {5000, 1, 0, 0}, 0},
    {"SET @maxTimeMS = 5000 /*!80000 , @groupFirst = 1 */", {5000, 1, 0, 0}, 0},
    {"SET @maxTimeMS = 5000 /*M!50700 , @groupFirst = 1 */", {5000, 1, 0, 1}, 0},
    {"SET @other = '/*!50000 x */', @groupFirst = 5", {100000, 1, 0, 5}, 0},
    // A chained ":=" assigns every variable of the chain; "=" inside a value compares.
    {"SET @a := @maxTimeMS := 5007", {5007, 1, 0, 0}, 0},
    {"SET @groupFirst := @explicitTableOrder := 2, @b = 1", {100000, 1, 2, 2}, 0},
    {"SET @a := @maxTimeMS = 5007", {100000, 1, 0, 0}, 1235},
    // A quote inside a comment is no text: the executable comment after it runs.
    {"SET @maxTimeMS = 1111 /* it's */ /*!40101 , @groupFirst = 1 */", {1111, 1, 0, 1}, 0},
    {"SET @maxTimeMS = 1111 # it's\n /*!40101 , @groupFirst = 1 */", {1111, 1, 0, 1}, 0},
    {"SET @maxTimeMS = 1111 -- it's\n /*!40101 , @groupFirst = 1 */", {1111, 1, 0, 1}, 0},
    {"SET @maxTimeMS = 1111 /* \"it's\" */ /*M!100100 , @groupFirst = 1 */", {1111, 1, 0, 1}, 0},
    {"SET @other = 'it''s /*!40101 , @groupFirst = 1 */', @explicitTableOrder = 2", {100000, 1, 2, 0}, 0},
    {"SET @other = \"/*\", @groupFirst = 6 /* */", {100000, 1, 0, 6}, 0},
    // Session values SET can keep; a global one, or an expression, it cannot.
    {"SET autocommit = 0, @@session.sql_mode = 'ANSI', wait_timeout = DEFAULT", {100000, 1, 0, 0}, 0},
    {"SET GLOBAL autocommit = 0", {100000, 1, 0, 0}, 1235},
    {"SET @groupFirst = 1, autocommit = 2", {100000, 1, 0, 0}, 1231},
    {"SET sql_mode = CONCAT('A', 'NSI')", {100000, 1, 0, 0}, 1235},
    {"SET ROLE NONE", {100000, 1, 0, 0}, 1235},
    {"SET PASSWORD = PASSWORD('secret')", {100000, 1, 0, 0}, 1235},
    {"SET @groupFirst = 1, PASSWORD FOR bob = PASSWORD('x')", {100000, 1, 0, 0}, 1235},
};

TEST_P(statement_set, applies_the_option_assignments) {
    const set_case& c = GetParam();
    query statement(s, c.sql, false);
    try {
        const auto answer = statement.get_response();
        EXPECT_EQ(c.error, 0) << c.sql;
        EXPECT_NE(dynamic_cast<tarnelsql::response::ok*>(answer.get()), nullptr) << c.sql;
    } catch (const tarnelsql::exception& e) {
        EXPECT_EQ(e.code(), c.error) << c.sql << ": " << e.what();
    }
    EXPECT_EQ(s.max_time_ms.count(), c.after.max_time_ms) << c.sql;
    EXPECT_EQ(s.tarnelw_optimizer, c.after.optimizer) << c.sql;
    EXPECT_EQ(s.explicit_order, c.after.explicit_order) << c.sql;
    EXPECT_EQ(s.group_first, c.after.group_first) << c.sql;
}

INSTANTIATE_TEST_SUITE_P(cases, statement_set, ::testing::ValuesIn(set_cases));

// The value a variable reads after SET, as "type:value".
std::string read_back(tarnelsql::session& s, const std::string& variable) {
    query select(s, "SELECT " + variable + " FROM sales", false);
    const auto& value = select.get_tree().master()._select_list.at(0).expression->bson();
    if (!value) return "none";
    switch (value->type()) {
        case bsoncxx::type::k_int64: return "int64:" + std::to_string(value->get_int64().value);
        case bsoncxx::type::k_double: return "double:" + std::to_string(value->get_double().value);
        case bsoncxx::type::k_utf8: return "utf8:" + std::string(value->get_utf8().value);
        case bsoncxx::type::k_null: return "null";
        default: return "other";
    }
}

// Each variable keeps the value SET gave it, with its type, for the rest of the session.
TEST(set_values, read_back_with_their_types) {
    tarnelsql::test_session s{EXAMPLES_DIR "/schema.json"};
    for (const char* sql :
         {"SET @i = 5, @f = 1.5, @e = 1e3, @t = 'abc', @d = '2020-01-01', @n = NULL, @neg = -7, @b = TRUE",
          "SET @copy = @I, @option = @maxTimeMS, @unset = @nosuch, @mode = @@sql_mode", "SET @i = 6, @before = @i",
          "SET autocommit = 0, sql_mode = 'ANSI', @@session.wait_timeout = 30",
          "SET SESSION net_write_timeout = 600, net_write_timeout = DEFAULT"}) {
        query statement(s, sql, false);
        statement.get_response();
    }
    const std::pair<const char*, const char*> cases[] = {
        {"@i", "int64:6"},
        {"@f", "double:1.500000"},
        {"@e", "double:1000.000000"},
        {"@t", "utf8:abc"},
        // A date's text stays text, as MySQL keeps it.
        {"@d", "utf8:2020-01-01"},
        {"@n", "null"},
        {"@neg", "int64:-7"},
        {"@b", "int64:1"},
        {"@COPY", "int64:5"},
        {"@option", "int64:100000"},
        {"@unset", "null"},
        {"@mode", "utf8:STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO,NO_AUTO_CREATE_USER,NO_ENGINE_SUBSTITUTION"},
        // Values are read before any is kept, as MySQL reads them.
        {"@before", "int64:5"},
        {"@nosuch", "null"},
        {"@@autocommit", "int64:0"},
        {"@@session.AUTOCOMMIT", "int64:0"},
        {"@@global.autocommit", "int64:1"},
        {"@@sql_mode", "utf8:ANSI"},
        {"@@wait_timeout", "int64:30"},
        {"@@net_write_timeout", "int64:60"},
    };
    for (const auto& [variable, expected] : cases) EXPECT_EQ(read_back(s, variable), expected) << variable;
}

TEST(set_error, names_the_option_and_the_value) {
    tarnelsql::test_session s{std::string()};
    query statement(s, "SET @maxTimeMS = -5", false);
    try {
        statement.get_response();
        FAIL() << "accepted";
    } catch (const tarnelsql::out_of_range& e) {
        EXPECT_EQ(e.state(), "TLX05");
        EXPECT_NE(std::string(e.what()).find("-5"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("'maxTimeMS'"), std::string::npos) << e.what();
    }
}

}  // namespace

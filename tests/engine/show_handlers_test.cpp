// The SHOW forms the gateway answers itself: the name filter, engine variables, the
// collation list, table definitions from the catalogue and the backend's current operations.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "../common/test_session.h"
#include "bsoncxx/element.h"
#include "exception.h"
#include "json.h"
#include "mongocxx/instance.h"
#include "query/query.h"
#include "response/fixed_results.h"
#include "schema/mock_schema.h"
#include "standin_process.h"

namespace tarnelsql {
namespace {

const char* const catalogue = R"({"columns": [
    {"raw_type": 2, "raw_column_name": "b", "table_name": "t", "table_schema": "test"},
    {"raw_type": 16, "raw_column_name": "a", "table_name": "t", "table_schema": "test"},
    {"raw_type": 16, "raw_column_name": "a_b", "table_name": "t", "table_schema": "test"},
    {"raw_type": 3, "raw_column_name": "d", "table_name": "t", "table_schema": "test"},
    {"raw_type": 19, "raw_column_name": "x", "table_name": "t", "table_schema": "test"},
    {"raw_type": 18, "raw_column_name": "n", "table_name": "u", "table_schema": "test"}],
    "tables": [{"table_rows": 1, "table_name": "t", "table_schema": "test"},
               {"table_rows": 1, "table_name": "u", "table_schema": "test"}]})";

std::shared_ptr<schema::schema> test_catalogue() {
    std::istringstream json(catalogue);
    return std::make_shared<schema::mock_schema>(json);
}

// Gives a field as comparable text. An absent field becomes a marker such as "<missing Value>", so
// the comparison fails with a readable message; the check comes first because reading a value from
// an invalid element throws. A UTF-8 string comes back bare, while other types go through to_json.
std::string text_of(bsoncxx::document::view row, const char* key) {
    const auto element = row[key];
    if (!element) return "<missing " + std::string(key) + ">";
    if (element.type() == bsoncxx::type::k_utf8) return std::string(element.get_utf8().value);
    return to_json(element.get_value());
}

std::vector<std::string> keys_of(bsoncxx::document::view row) {
    std::vector<std::string> keys;
    for (const auto& element : row) keys.emplace_back(element.key());
    return keys;
}

// A statement on a session whose catalogue is the table above; no backend is needed.
class show_statement : public ::testing::Test {
protected:
    response::documents_t run(const std::string& sql, void (query::query::*handler)(response::documents_t&)) {
        query::query statement(context, sql, false);
        response::documents_t rows;
        (statement.*handler)(rows);
        return rows;
    }
    // The rows the gateway answers, its filters applied.
    response::documents_t answer(const std::string& sql) {
        query::query statement(context, sql, false);
        return statement.try_internal();
    }

    // googletest builds a new fixture for each test, so a session is never carried from one test
    // or parameter to the next; within a test, the helpers share it.
    test_session context{test_catalogue()};
};

// One statement with names that must pass its filter and names that must not. An empty list checks
// nothing: {} under refused does not assert that every name passes.
struct predicate_case {
    const char* sql;
    std::vector<const char*> accepted;
    std::vector<const char*> refused;
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// predicate_case; without it a failing parameter is printed as raw bytes.
void PrintTo(const predicate_case& c, std::ostream* out) { *out << c.sql; }

class show_predicate : public show_statement, public ::testing::WithParamInterface<predicate_case> {};

TEST_P(show_predicate, filters_names) {
    const predicate_case& c = GetParam();
    query::query statement(context, c.sql, false);
    const auto accept = statement.show_predicate();
    for (const char* name : c.accepted) EXPECT_TRUE(accept(name)) << c.sql << " / " << name;
    for (const char* name : c.refused) EXPECT_FALSE(accept(name)) << c.sql << " / " << name;
}

// Matching ignores case, and % may stand for nothing, so VERSION itself fits 'VERSION%' while
// versio lacks the n. In com\_s_l% the escaped underscore is literal, which refuses comxselect,
// and the bare one needs exactly one character, which refuses com_sl. The long pattern ends in #
// and the refused name has none: a matcher that retried every split of the name among the % signs
// would take practically forever to say no.
INSTANTIATE_TEST_SUITE_P(
    forms, show_predicate,
    ::testing::Values(
        predicate_case{"SHOW VARIABLES", {"version", "", "anything"}, {}},
        predicate_case{
            "SHOW VARIABLES LIKE 'VERSION%'", {"version", "Version_comment", "VERSION"}, {"xversion", "versio"}},
        predicate_case{"SHOW STATUS LIKE 'com\\_s_l%'", {"com_select", "COM_SELECT"}, {"comxselect", "com_sl"}},
        predicate_case{"SHOW VARIABLES LIKE '%_%_%_%_%_%_%_%_%_%_%_%_%_%_%_%_%#'",
                       {"aaaaaaaaaaaaaaaa#"},
                       {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"}},
        // WHERE is no name filter: it is evaluated over the rows (below).
        predicate_case{"SHOW VARIABLES WHERE Variable_name = 'version'", {"version", "other"}, {}}));

// WHERE over the rows of the answer, as MySQL evaluates it.
class show_where : public show_statement, public ::testing::WithParamInterface<predicate_case> {};

TEST_P(show_where, keeps_the_rows_mysql_keeps) {
    const predicate_case& c = GetParam();
    query::query statement(context, c.sql, false);
    std::vector<std::string> names;
    for (const auto& row : statement.try_internal()) names.push_back(text_of(row.view(), "Variable_name"));
    const auto has = [&](const char* name) { return std::find(names.begin(), names.end(), name) != names.end(); };
    for (const char* name : c.accepted) EXPECT_TRUE(has(name)) << c.sql << " / " << name;
    for (const char* name : c.refused) EXPECT_FALSE(has(name)) << c.sql << " / " << name;
}

// A row stays only when the condition is true; NULL drops it like false. For NOT IN ('version',
// NULL), version gives false and autocommit gives NULL, so neither stays. In the IN ... OR NOT
// case autocommit gives NULL OR TRUE, which is true, while version_comment gives NULL OR FALSE,
// which is NULL. Text comparison ignores case and trailing spaces, so 'VERSION ' finds version.
INSTANTIATE_TEST_SUITE_P(
    forms, show_where,
    ::testing::Values(
        predicate_case{
            "SHOW VARIABLES WHERE Variable_name = 'version'", {"version"}, {"version_comment", "autocommit"}},
        predicate_case{"SHOW GLOBAL STATUS WHERE Variable_name = 'admin_commands'", {"admin_commands"}, {"alter_db"}},
        predicate_case{"SHOW VARIABLES WHERE variable_name = 'VERSION '", {"version"}, {"autocommit"}},
        predicate_case{
            "SHOW VARIABLES WHERE Variable_name <> 'version'", {"autocommit", "version_comment"}, {"version"}},
        // A text compared with a number is the number it begins with: none here.
        predicate_case{"SHOW VARIABLES WHERE Variable_name = 5", {}, {"version", "autocommit"}},
        predicate_case{"SHOW VARIABLES WHERE Value = 'on' AND Variable_name LIKE 'auto%'", {"autocommit"}, {"version"}},
        predicate_case{"SHOW VARIABLES WHERE Variable_name = 'a' OR Value IS NULL", {}, {"version"}},
        predicate_case{"SHOW VARIABLES WHERE Variable_name IN ('version', NULL) OR NOT Variable_name <> 'autocommit'",
                       {"version", "autocommit"},
                       {"version_comment"}},
        predicate_case{"SHOW VARIABLES WHERE Variable_name NOT IN ('version', NULL)", {}, {"version", "autocommit"}}));

TEST_F(show_statement, variables_come_with_their_session_values) {
    const auto all = run("SHOW VARIABLES", &query::query::show_variables);
    // Stops the test here if the list is short, so front() below is never called on an empty one.
    ASSERT_GT(all.size(), 300u);
    EXPECT_EQ(keys_of(all.front().view()), (std::vector<std::string>{"Variable_name", "Value"}));
    // Sorted by name, and the global form lists the same rows.
    EXPECT_TRUE(std::is_sorted(all.begin(), all.end(), [](const auto& x, const auto& y) {
        return text_of(x.view(), "Variable_name") < text_of(y.view(), "Variable_name");
    }));
    EXPECT_EQ(run("SHOW GLOBAL VARIABLES", &query::query::show_variables).size(), all.size());

    // The values are compared as exact text. BSON integers are signed, and 2^64 - 1 stored in 64
    // signed bits would read as -1, so max_join_size shows that the value keeps its full range.
    const struct {
        const char* name;
        const char* value;
    } values[] = {
        {"autocommit", "ON"},                       // a boolean
        {"max_join_size", "18446744073709551615"},  // the largest unsigned 64-bit value
        {"auto_increment_increment", "1"},
        {"sql_mode", "STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO,NO_AUTO_CREATE_USER,NO_ENGINE_SUBSTITUTION"},
    };
    for (const auto& v : values) {
        const auto rows = answer(std::string("SHOW VARIABLES WHERE Variable_name = '") + v.name + "'");
        ASSERT_EQ(rows.size(), 1u) << v.name;
        EXPECT_EQ(text_of(rows[0].view(), "Variable_name"), v.name);
        EXPECT_EQ(text_of(rows[0].view(), "Value"), v.value) << v.name;
    }
    const auto versions = run("SHOW VARIABLES LIKE 'VERSION%'", &query::query::show_variables);
    ASSERT_FALSE(versions.empty());
    // rfind with start 0 can match only at index 0, which makes it a prefix test: the listed names
    // are lower case though the pattern is not.
    for (const auto& row : versions) EXPECT_EQ(text_of(row.view(), "Variable_name").rfind("version", 0), 0u);
    EXPECT_TRUE(run("SHOW VARIABLES LIKE 'no_such_variable'", &query::query::show_variables).empty());
}

TEST_F(show_statement, status_lists_server_variables_then_bare_command_counters) {
    const auto rows = run("SHOW STATUS", &query::query::show_status);
    std::vector<std::string> names;
    for (const auto& row : rows) names.push_back(text_of(row.view(), "Variable_name"));
    // An absent name gives names.size(). Present is therefore tested as less than the size and
    // absent as equal to it, and the presence checks come before the order checks: a missing
    // admin_commands would otherwise count as lying after Bytes_received.
    const auto position = [&](const std::string& name) {
        return std::find(names.begin(), names.end(), name) - names.begin();
    };
    ASSERT_LT(position("Bytes_received"), static_cast<long>(names.size()));
    ASSERT_LT(position("admin_commands"), static_cast<long>(names.size()));
    EXPECT_LT(position("Bytes_received"), position("admin_commands"));
    EXPECT_LT(position("admin_commands"), position("alter_db"));
    EXPECT_EQ(position("Com_admin_commands"), static_cast<long>(names.size()));
    // A value the engine computes by a function has no text here: it is left out.
    EXPECT_EQ(position("Uptime"), static_cast<long>(names.size()));

    const auto counter = run("SHOW STATUS LIKE 'admin_commands'", &query::query::show_status);
    ASSERT_EQ(counter.size(), 1u);
    EXPECT_EQ(text_of(counter[0].view(), "Value"), "0");
}

TEST_F(show_statement, collations_are_the_fixed_five) {
    const char* const expected[][4] = {{"latin1_bin", "latin1", "47", ""},
                                       {"latin1_swedish_ci", "latin1", "8", "Yes"},
                                       {"utf8_general_ci", "utf8", "33", "Yes"},
                                       {"utf8_bin", "utf8", "83", ""},
                                       {"binary", "binary", "63", "Yes"}};
    // Every Id in the table is above 0, so the WHERE form has to give the same five rows: a
    // condition on a column other than the name must neither fail nor lose any.
    for (const char* sql : {"SHOW COLLATION", "SHOW COLLATION WHERE Id > 0"}) {
        const auto rows = answer(sql);
        ASSERT_EQ(rows.size(), 5u) << sql;
        for (size_t i = 0; i < rows.size(); ++i) {
            const auto row = rows[i].view();
            EXPECT_EQ(keys_of(row),
                      (std::vector<std::string>{"Collation", "Charset", "Id", "Default", "Compiled", "Sortlen"}));
            EXPECT_EQ(text_of(row, "Collation"), expected[i][0]);
            EXPECT_EQ(text_of(row, "Charset"), expected[i][1]);
            // The getters throw on another BSON type, so these checks also fix the widths: Id is a
            // 64-bit integer and Sortlen a 32-bit one.
            EXPECT_EQ(row["Id"].get_int64().value, std::stoll(expected[i][2]));
            EXPECT_EQ(text_of(row, "Default"), expected[i][3]);
            EXPECT_EQ(text_of(row, "Compiled"), "Yes");
            EXPECT_EQ(row["Sortlen"].get_int32().value, 1);
        }
    }
}

// b precedes a in the catalogue, so a sorted list would fail here. The expected texts also pin the
// type names: raw_type 2 prints as varchar(65535), 16 as int, 18 as bigint, and 3 and 19 as
// UNKNOWN.
TEST_F(show_statement, create_table_lists_the_catalogue_columns_in_its_order) {
    const auto rows = run("SHOW CREATE TABLE t", &query::query::show_create_table);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(keys_of(rows[0].view()), (std::vector<std::string>{"Table", "Create Table"}));
    EXPECT_EQ(text_of(rows[0].view(), "Table"), "t");
    EXPECT_EQ(text_of(rows[0].view(), "Create Table"),
              "CREATE TABLE `t` (\n"
              "  `b` varchar(65535) DEFAULT NULL,\n"
              "  `a` int DEFAULT NULL,\n"
              "  `a_b` int DEFAULT NULL,\n"
              "  `d` UNKNOWN DEFAULT NULL,\n"
              "  `x` UNKNOWN DEFAULT NULL\n"
              ") ENGINE=TarnelW DEFAULT CHARSET=utf8");
    const auto qualified = run("SHOW CREATE TABLE test.u", &query::query::show_create_table);
    ASSERT_EQ(qualified.size(), 1u);
    EXPECT_EQ(text_of(qualified[0].view(), "Create Table"),
              "CREATE TABLE `u` (\n  `n` bigint DEFAULT NULL\n) ENGINE=TarnelW DEFAULT CHARSET=utf8");
}

TEST_F(show_statement, create_table_of_an_unknown_table_is_unknown_table) {
    try {
        run("SHOW CREATE TABLE nope", &query::query::show_create_table);
        FAIL() << "no error";
    } catch (const exception& e) {
        EXPECT_EQ(e.code(), 1051);
        EXPECT_STREQ(e.what(), "Unknown table 'nope'");
    }
}

// SHOW PROCESSLIST reads the backend's list of current operations.
class show_processlist : public ::testing::Test {
protected:
    // inprog is the JSON text of one document, placed as the only entry of the pseudo-collection
    // $cmd.sys.inprog in database test. The option is appended with its own question mark, so
    // server.uri() must end without a query part; it bounds the driver's search for a server at 10
    // seconds.
    explicit show_processlist(const std::string& inprog)
        : server(R"({"databases": {"test": {"$cmd.sys.inprog": [)" + inprog + "]}}}"),
          context(test_catalogue(), config_for(server.uri() + "?serverSelectionTimeoutMS=10000")) {
        mongocxx::instance::current();
    }
    response::documents_t run() {
        query::query statement(context, "SHOW PROCESSLIST", false);
        response::documents_t rows;
        statement.show_processlist(rows);
        return rows;
    }
    // The order of these two members matters: the session is configured from server.uri(), so the
    // server has to be constructed first, and on destruction the session goes before the server it
    // talks to.
    standin::standin_process server;
    test_session context;
};

// The first operation is complete and carries a password and a hash, the hash a level deeper in
// customData. The second lacks opid, ns, op, secs_running and query. The default constructor is
// needed because TEST_F passes no arguments.
struct two_operations : show_processlist {
    two_operations()
        : show_processlist(R"({"inprog": [
              {"opid": 7, "client": "10.0.0.1:5000", "ns": "admin.$cmd", "op": "command", "secs_running": 3,
               "active": true,
               "query": {"createUser": "dave", "pwd": "0123456789abcdef0123456789abcdef",
                         "customData": {"mysql_hash": "a94a8fe5ccb19ba61c4c0873d391e987982fbbd3"}}},
              {"client": "10.0.0.2:6000", "active": false}]})") {}
};

TEST_F(two_operations, lists_each_operation_with_credentials_masked) {
    const auto rows = run();
    ASSERT_EQ(rows.size(), 2u);
    const auto first = rows[0].view();
    EXPECT_EQ(keys_of(first),
              (std::vector<std::string>{"Id", "User", "Host", "db", "Command", "Time", "State", "Info", "Progress"}));
    EXPECT_EQ(first["Id"].get_int32().value, 7);
    EXPECT_EQ(text_of(first, "User"), "");
    EXPECT_EQ(text_of(first, "Host"), "10.0.0.1:5000");
    EXPECT_EQ(text_of(first, "db"), "admin.$cmd");
    EXPECT_EQ(text_of(first, "Command"), "command");
    EXPECT_EQ(first["Time"].get_int32().value, 3);
    EXPECT_EQ(text_of(first, "State"), "Active");
    const std::string info = text_of(first, "Info");
    EXPECT_NE(info.find(R"("createUser" : "dave")"), std::string::npos) << info;
    // Masking must leave the rest of the command readable, hence the check for the user name
    // above. The searches use only the beginning of each secret, so a value that was merely cut
    // short would still fail.
    EXPECT_EQ(info.find("0123456789abcdef"), std::string::npos) << info;
    EXPECT_EQ(info.find("a94a8fe5"), std::string::npos) << info;
    EXPECT_EQ(info.find('\n'), std::string::npos) << info;
    EXPECT_EQ(first["Progress"].get_int32().value, 0);

    // Missing fields take their defaults.
    const auto second = rows[1].view();
    EXPECT_EQ(second["Id"].get_int32().value, 0);
    EXPECT_EQ(text_of(second, "db"), "");
    EXPECT_EQ(text_of(second, "Command"), "Sleep");
    EXPECT_EQ(second["Time"].get_int32().value, 0);
    EXPECT_EQ(text_of(second, "State"), "Not active");
    EXPECT_EQ(text_of(second, "Info"), "");
}

struct no_operation : show_processlist {
    no_operation() : show_processlist(R"({"inprog": []})") {}
};

TEST_F(no_operation, gives_no_row) { EXPECT_TRUE(run().empty()); }

// As for a SHOW VARIABLES filter that keeps nothing: an empty list, not a refusal.
TEST_F(no_operation, is_answered_with_the_empty_answer) {
    query::query statement(context, "SHOW PROCESSLIST", false);
    const response::pointer answer = statement.get_response();
    // dynamic_cast gives null for another response type and for a null pointer, so this check
    // covers both.
    EXPECT_NE(dynamic_cast<const response::empty*>(answer.get()), nullptr);
}

struct malformed_listing : show_processlist {
    malformed_listing() : show_processlist(R"({"inprog": 5})") {}
};

// A number where the array belongs must not pass for a server without operations. The type of the
// exception is left open.
TEST_F(malformed_listing, is_an_error) { EXPECT_ANY_THROW(run()); }

}  // namespace
}  // namespace tarnelsql

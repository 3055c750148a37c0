// A UNION's columns through the gateway: each column has the type its members give it together,
// every member's value arrives in it, and a member's * is read by position; DISTINCT * and a
// failed union command as the client sees them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture.h"

namespace gateway_test {
namespace {

// One table per type: integers, doubles, texts and dates, each with its _id in the catalogue.
std::string union_fixture() {
    const std::string columns = R"([
        {"table_schema": "test", "table_name": "ti", "raw_column_name": "_id", "raw_type": 16},
        {"table_schema": "test", "table_name": "ti", "raw_column_name": "i", "raw_type": 16},
        {"table_schema": "test", "table_name": "tb", "raw_column_name": "b", "raw_type": 18},
        {"table_schema": "test", "table_name": "td", "raw_column_name": "d", "raw_type": 1},
        {"table_schema": "test", "table_name": "ts", "raw_column_name": "s", "raw_type": 2},
        {"table_schema": "test", "table_name": "tt", "raw_column_name": "t", "raw_type": 9},
        {"table_schema": "test", "table_name": "tr", "raw_column_name": "k", "raw_type": 16}])";
    return R"({"databases": {"test": {
                 "ti": [{"_id": 1, "i": 10}, {"_id": 2, "i": 20}],
                 "tb": [{"b": {"$numberLong": "5000000000"}}],
                 "td": [{"d": 1.5}],
                 "ts": [{"s": "abc"}],
                 "tt": [{"t": {"$date": "2020-01-02T03:04:05Z"}}],
                 "tr": [{"_id": 1, "k": 7}, {"_id": 2, "k": 7}],
                 "system.information_schema.schemata": [{"SCHEMA_NAME": "test"}],
                 "system.information_schema.columns": )" +
           columns + R"(}},
               "users": [{"user": "alice", "pwd": "secret", "customData": {"mysql_hash": ")" +
           stored_hash("secret") + R"("}, "roles": ["tarnelSqlUser"]}],
               "replies": [{"command": "aggregation_union", "stage": "$match", "times": 1,
                            "reply": {"ok": 0, "errmsg": "the union broke here", "code": 2}}],
               "buildInfo": {"tarneldb": true, "tarnelVersion": "v2.1.0", "debug": false}})";
}

class union_columns : public ::testing::Test {
protected:
    static void SetUpTestSuite() { _servers = new servers(union_fixture()); }
    static void TearDownTestSuite() { stop_suite_servers(_servers); }
    static command_result rows(const std::string& sql) {
        return mariadb(_servers->gateway.port(), "alice", "secret", sql, {"-D", "test"});
    }
    static servers* _servers;
};

servers* union_columns::_servers = nullptr;

TEST_F(union_columns, every_members_value_arrives_in_the_column_type_they_give_together) {
    struct union_case {
        std::string sql, rows;
    };
    const std::vector<union_case> cases = {
        {"SELECT i FROM ti UNION ALL SELECT 'abc' FROM ti", "i\n10\n20\nabc\nabc\n"},
        {"SELECT i FROM ti UNION ALL SELECT d FROM td", "i\n10\n20\n1.5\n"},
        {"SELECT d FROM td UNION ALL SELECT i FROM ti", "d\n1.5\n10\n20\n"},
        {"SELECT i FROM ti UNION ALL SELECT b FROM tb", "i\n10\n20\n5000000000\n"},
        {"SELECT NULL AS x UNION ALL SELECT i FROM ti", "x\nNULL\n10\n20\n"},
        {"SELECT i FROM ti UNION ALL SELECT NULL", "i\n10\n20\nNULL\n"},
        {"SELECT 1 UNION SELECT 'x'", "1\n1\nx\n"},
        {"SELECT s FROM ts UNION ALL SELECT d FROM td", "s\nabc\n1.5\n"},
        {"SELECT t FROM tt UNION ALL SELECT s FROM ts", "t\n2020-01-02 03:04:05.000\nabc\n"},
        {"SELECT t FROM tt UNION ALL SELECT i FROM ti", "t\n2020-01-02 03:04:05.000\n10\n20\n"},
        {"SELECT NULL AS x UNION ALL SELECT t FROM tt", "x\nNULL\n2020-01-02 03:04:05.000\n"},
        {"SELECT d FROM td UNION ALL SELECT t FROM tt UNION ALL SELECT NULL",
         "d\n1.5\n2020-01-02 03:04:05.000\nNULL\n"},
        {"SELECT i, 'a' AS c FROM ti UNION ALL SELECT d, 2.5 FROM td", "i\tc\n10\ta\n20\ta\n1.5\t2.5\n"},
        // A DATE stays one beside DATEs and is its text beside a text.
        {"SELECT DATE(t) AS x FROM tt UNION SELECT DATE_ADD(DATE(t), INTERVAL 0 DAY) FROM tt", "x\n2020-01-02\n"},
        {"SELECT DATE(t) AS x FROM tt UNION ALL SELECT s FROM ts", "x\n2020-01-02\nabc\n"},
    };
    for (const auto& c : cases) {
        const auto result = rows(c.sql);
        EXPECT_EQ(result.err, "") << c.sql;
        EXPECT_EQ(result.out, c.rows) << c.sql;
    }
}

TEST_F(union_columns, order_by_and_limit_read_the_unions_column_whatever_the_first_member_holds) {
    struct order_case {
        std::string sql, rows;
    };
    const std::vector<order_case> cases = {
        {"SELECT NULL AS x UNION ALL SELECT i FROM ti ORDER BY 1 DESC", "x\n20\n10\nNULL\n"},
        {"SELECT NULL AS x UNION SELECT i FROM ti ORDER BY x DESC LIMIT 2", "x\n20\n10\n"},
        {"SELECT 15 AS x UNION ALL SELECT i FROM ti ORDER BY x", "x\n10\n15\n20\n"},
        {"SELECT i FROM ti UNION ALL SELECT NULL ORDER BY 1 LIMIT 1", "i\nNULL\n"},
        {"SELECT 1 AS x, NULL AS y UNION ALL SELECT _id, i FROM ti ORDER BY y DESC, x",
         "x\ty\n2\t20\n1\t10\n1\tNULL\n"},
        {"SELECT 'm' AS x UNION ALL SELECT s FROM ts ORDER BY 1 DESC LIMIT 1 OFFSET 1", "x\nabc\n"},
    };
    for (const auto& c : cases) {
        const auto result = rows(c.sql);
        EXPECT_EQ(result.err, "") << c.sql;
        EXPECT_EQ(result.out, c.rows) << c.sql;
    }
}

TEST_F(union_columns, distinct_and_order_by_compare_the_values_as_the_unions_column_holds_them) {
    struct compare_case {
        std::string sql, rows;
    };
    const std::vector<compare_case> cases = {
        // A text column: numbers, dates and conditions are their texts.
        {"SELECT i FROM ti UNION SELECT '10' ORDER BY 1", "i\n10\n20\n"},
        {"SELECT i FROM ti UNION ALL SELECT '9' ORDER BY i", "i\n10\n20\n9\n"},
        {"SELECT i FROM ti UNION SELECT '9' ORDER BY 1 DESC LIMIT 1", "i\n9\n"},
        {"SELECT d FROM td UNION SELECT '1.5'", "d\n1.5\n"},
        {"SELECT b FROM tb UNION SELECT '5000000000'", "b\n5000000000\n"},
        {"SELECT t FROM tt UNION SELECT '2020-01-02 03:04:05'", "t\n2020-01-02 03:04:05.000\n2020-01-02 03:04:05\n"},
        {"SELECT t FROM tt UNION ALL SELECT 3 ORDER BY 1", "t\n2020-01-02 03:04:05.000\n3\n"},
        {"SELECT i > 15 AS x FROM ti UNION SELECT '1' ORDER BY x", "x\n0\n1\n"},
        {"SELECT NULL AS x UNION SELECT i FROM ti UNION SELECT '10' ORDER BY 1", "x\nNULL\n10\n20\n"},
        {"SELECT '20' AS x, i FROM ti UNION SELECT i, 'a' FROM ti ORDER BY 1, 2",
         "x\ti\n10\ta\n20\t10\n20\t20\n20\ta\n"},
        // A number column: a condition is 1 or 0.
        {"SELECT i > 15 AS x FROM ti UNION SELECT 1 ORDER BY 1", "x\n0\n1\n"},
        {"SELECT 1 AS x UNION ALL SELECT i > 15 FROM ti UNION ALL SELECT d FROM td ORDER BY 1", "x\n0\n1\n1\n1.5\n"},
    };
    for (const auto& c : cases) {
        const auto result = rows(c.sql);
        EXPECT_EQ(result.err, "") << c.sql;
        EXPECT_EQ(result.out, c.rows) << c.sql;
    }
}

TEST_F(union_columns, a_star_member_is_read_by_position) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"SELECT * FROM ti UNION ALL SELECT i, _id FROM ti", "_id\ti\n1\t10\n2\t20\n10\t1\n20\t2\n"},
        {"SELECT i, _id FROM ti UNION ALL SELECT * FROM ti", "i\t_id\n10\t1\n20\t2\n1\t10\n2\t20\n"},
    };
    for (const auto& [sql, out] : cases) {
        const auto result = rows(sql);
        EXPECT_EQ(result.err, "") << sql;
        EXPECT_EQ(result.out, out) << sql;
    }
    // The union command the stand-in ran wrote the * member's columns by position.
    const auto unions = _servers->commands_with(R"("aggregation_union")");
    ASSERT_FALSE(unions.empty());
    EXPECT_NE(unions.back().find(R"("_0000" : "$_id", "_0001" : "$i")"), std::string::npos) << unions.back();
}

TEST_F(union_columns, distinct_star_compares_the_selected_columns) {
    // The catalogue lists k alone: the documents' own _id must not keep the rows apart.
    const auto result = rows("SELECT DISTINCT * FROM tr");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, "k\n7\n");
    const auto aggregates = _servers->commands_with(R"("aggregate" : "tr")");
    ASSERT_FALSE(aggregates.empty());
    EXPECT_EQ(aggregates.front().find(R"("*")"), std::string::npos) << aggregates.front();
}

TEST_F(union_columns, a_failed_union_command_shows_the_servers_message_first) {
    const auto result = rows("SELECT i FROM ti UNION ALL SELECT i FROM ti WHERE i > 1");
    EXPECT_EQ(result.out, "");
    const auto at = result.err.find("the union broke here");
    ASSERT_NE(at, std::string::npos) << result.err;
    EXPECT_LT(at, 200u) << result.err;
    EXPECT_NE(result.err.find("ERROR 1219 (TLX11)"), std::string::npos) << result.err;
}

}  // namespace
}  // namespace gateway_test

// Statements write and read only the collections they name: what the stand-in's command log
// shows for locking reads, INSERT ... SELECT, UNION and reads across databases.
#include <gtest/gtest.h>

#include "fixture.h"
#include "raw_client.h"

namespace gateway_test {
namespace {

using namespace std::string_literals;

// t1, t3 and t4 in test, t2 in sales; two schemata documents, so that a member that read
// them without its one-row limit would answer twice.
std::string targets_fixture() {
    // Both arrays are spliced into the fixture as text, so each has to be a complete JSON array by
    // itself. The column of sales.t2 is listed here among those of test.
    const std::string columns = R"([
        {"table_schema": "test", "table_name": "t1", "raw_column_name": "i", "raw_type": 16},
        {"table_schema": "test", "table_name": "t1", "raw_column_name": "k", "raw_type": 16},
        {"table_schema": "test", "table_name": "t3", "raw_column_name": "i", "raw_type": 16},
        {"table_schema": "test", "table_name": "t4", "raw_column_name": "i", "raw_type": 16},
        {"table_schema": "sales", "table_name": "t2", "raw_column_name": "b", "raw_type": 16}])";
    const std::string tables = R"([
        {"table_schema": "test", "table_name": "t1", "table_rows": {"$numberLong": "2"}},
        {"table_schema": "test", "table_name": "t3", "table_rows": {"$numberLong": "1"}},
        {"table_schema": "test", "table_name": "t4", "table_rows": {"$numberLong": "0"}},
        {"table_schema": "sales", "table_name": "t2", "table_rows": {"$numberLong": "1"}}])";
    // The catalogue rows of both databases are stored in test's system collections; sales holds
    // nothing but t2. The stored hash is made from the same password that run and
    // first_answer_packet log in with, so these must change together.
    return R"({"databases": {"test": {
                 "t1": [{"i": 42, "k": 1}, {"i": -7, "k": 2}],
                 "t3": [{"i": 3}],
                 "system.information_schema.schemata": [{"SCHEMA_NAME": "test"}, {"SCHEMA_NAME": "sales"}],
                 "system.information_schema.columns": )" +
           columns + R"(, "system.information_schema.tables": )" + tables + R"(},
               "sales": {"t2": [{"b": 2}]}},
               "users": [{"user": "alice", "pwd": "secret", "customData": {"mysql_hash": ")" +
           stored_hash("secret") + R"("}, "roles": ["tarnelSqlUser"]}],
               "buildInfo": {"tarneldb": true, "tarnelVersion": "v2.1.0", "debug": false}})";
}

// One set of servers serves all tests of the suite, so the command log grows from test to test.
// The tests therefore compare counts taken before and after a statement, or look at the newest
// entry, and do not expect absolute numbers.
class statement_targets : public ::testing::Test {
protected:
    static void SetUpTestSuite() { _servers = new servers(targets_fixture()); }
    static void TearDownTestSuite() { stop_suite_servers(_servers); }
    // The statements as one batch of alice's in test; the client goes on after errors.
    static command_result run(const std::string& sql) {
        // The client reports an error with the line of the batch it came from. With one statement
        // on each line, that number tells which statement failed.
        return mariadb_script(_servers->gateway.port(), "alice", "secret", sql, {"-D", "test"});
    }
    // The first packet of the answer to `sql`, sent by a client of its own in test.
    static packet first_answer_packet(const std::string& sql) {
        // The test needs the packet itself: in the mariadb client's batch output an OK and an
        // empty result set look alike, as both print nothing.
        raw_client client(_servers->gateway.port());
        // A failed ASSERT_ returns without a value, which does not compile in a function that
        // returns a packet, hence EXPECT_ here.
        EXPECT_TRUE(client.login("alice", "secret"));
        // 0x03 is the protocol's COM_QUERY. The answer to USE has to be read before the next
        // command goes out, or the read at the end would return it in place of the answer to
        // `sql`.
        client.send_command(0x03, "USE test");
        const auto used = client.read_packet();
        EXPECT_TRUE(used && used->kind() == 0);
        client.send_command(0x03, sql);
        const auto answer = client.read_packet();
        return answer ? *answer : packet{};
    }
    // The commands that run pipelines or fill a union collection, and those that write.
    static std::vector<std::string> pipelines() {
        // The first pattern does not match "aggregation_union", so those commands need a search of
        // their own. They are appended behind the aggregations: the result serves for counting,
        // not for the order in which the commands arrived.
        auto found = _servers->commands_with(R"("aggregate")");
        const auto unions = _servers->commands_with(R"("aggregation_union")");
        found.insert(found.end(), unions.begin(), unions.end());
        return found;
    }
    // A pipeline writes through its $out stage, so that text in a command marks it as a write.
    static std::vector<std::string> writes() { return _servers->commands_with(R"("$out")"); }
    static servers* _servers;
};

// Null until SetUpTestSuite has run; the static helpers above dereference it without a check.
servers* statement_targets::_servers = nullptr;

TEST_F(statement_targets, refusals_send_nothing_to_the_backend) {
    // The line number in each expected message is the case's place in this list, counted from 1,
    // so a case added in the middle shifts the numbers of those after it. NOWAIT gets the same
    // text as a plain FOR UPDATE, while SKIP LOCKED is named.
    const std::vector<std::pair<std::string, std::string>> refused = {
        {"SELECT i FROM t1 FOR UPDATE", "ERROR 1235 (TLX15) at line 1: SELECT ... FOR UPDATE not supported yet"},
        {"SELECT 'x' AS a FROM t1 FOR UPDATE", "ERROR 1235 (TLX15) at line 2: SELECT ... FOR UPDATE not supported yet"},
        {"SELECT i FROM t1 LOCK IN SHARE MODE",
         "ERROR 1235 (TLX15) at line 3: SELECT ... LOCK IN SHARE MODE not supported yet"},
        {"SELECT i FROM t1 FOR UPDATE NOWAIT", "ERROR 1235 (TLX15) at line 4: SELECT ... FOR UPDATE not supported yet"},
        {"SELECT i FROM t1 FOR UPDATE SKIP LOCKED",
         "ERROR 1235 (TLX15) at line 5: SELECT ... FOR UPDATE SKIP LOCKED not supported yet"},
        {"INSERT INTO t4 SELECT i FROM t1 FOR UPDATE",
         "ERROR 1235 (TLX15) at line 6: SELECT ... FOR UPDATE not supported yet"},
        {"INSERT INTO sales.t2 SELECT i FROM t1",
         "ERROR 1235 (TLX15) at line 7: INSERT into `sales`.`t2` from a SELECT run in database `test` not supported yet"},
        {"INSERT INTO t4 SELECT b FROM sales.t2",
         "ERROR 1235 (TLX15) at line 8: INSERT into `test`.`t4` from a SELECT run in database `sales` not supported yet"},
        {"SELECT i FROM t1 WHERE i IN (SELECT b FROM sales.t2)",
         "ERROR 1235 (TLX15) at line 9: IN subquery on table `sales`.`t2` of another database than the fact table's"},
        {"SELECT i FROM t1 UNION SELECT i FROM t3 UNION ALL SELECT i FROM t4",
         "ERROR 1235 (TLX15) at line 10: UNION ALL after a distinct UNION not supported yet"},
        {"SELECT i, k FROM t1 UNION SELECT i FROM t3",
         "ERROR 1222 (21000) at line 11: The used SELECT statements have a different number of columns"},
        {"INSERT INTO t4 SELECT i, k FROM t1",
         "ERROR 1136 (21000) at line 12: Column count doesn't match value count at row 1"},
        {"SELECT i FROM t1 UNION SELECT User FROM mysql.user",
         "ERROR 1235 (TLX15) at line 13: The mysql schema in a UNION not supported yet"},
    };
    std::string batch;
    for (const auto& c : refused) batch += c.first + ";\n";
    // Both baselines are taken just before the batch, because other tests of the suite may already
    // have run and written.
    const auto before = pipelines().size();
    const auto written = writes().size();
    const auto result = run(batch);
    for (const auto& c : refused) {
        EXPECT_NE(result.err.find(c.second), std::string::npos) << c.first << "\n" << result.err;
    }
    // A refused statement sends no result set, not even a column header, so any output would mean
    // that one of them was answered.
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(pipelines().size(), before);
    EXPECT_EQ(writes().size(), written);
}

TEST_F(statement_targets, insert_select_appends_once_and_answers_ok) {
    struct insert_case {
        std::string sql;
        std::string reads;        // the collection of the one writing aggregation
        std::string last_stages;  // the writing aggregation's pipeline ends so
    };
    // Each expected ending includes the bracket that closes the pipeline, which ties $out to the
    // last place. A union's rows are stored by position, so _0000 is renamed to the target's
    // column i. Excluding _id keeps the ids of the source documents out of t4.
    const std::vector<insert_case> cases = {
        {"INSERT INTO t4 SELECT i FROM t1", R"("aggregate" : "t1")",
         R"({ "$project" : { "i" : "$i", "_id" : { "$numberInt" : "0" } } }, { "$out" : { "append" : "t4" } } ])"},
        {"INSERT INTO t4 SELECT @@max_allowed_packet FROM t1", R"("aggregate" : "t1")",
         R"({ "$out" : { "append" : "t4" } } ])"},
        {"INSERT INTO t4 SELECT i FROM t1 UNION SELECT i FROM t3 ORDER BY 1 LIMIT 2",
         R"("aggregate" : "tarnelsql_union_)",
         R"({ "$limit" : { "$numberInt" : "2" } }, { "$project" : { "i" : "$_0000", "_id" : { "$numberInt" : "0" } } }, )"
         R"({ "$out" : { "append" : "t4" } } ])"},
        // A member's * is written by position; the target's column takes the first column.
        {"INSERT INTO t4 SELECT * FROM t3 UNION SELECT k FROM t1", R"("aggregate" : "tarnelsql_union_)",
         R"({ "$project" : { "i" : "$_0000", "_id" : { "$numberInt" : "0" } } }, { "$out" : { "append" : "t4" } } ])"},
    };
    for (const auto& c : cases) {
        const auto written = writes().size();
        const packet answer = first_answer_packet(c.sql);
        EXPECT_EQ(answer.kind(), 0) << c.sql << ": no OK packet but " << answer.error_text();
        const auto now = writes();
        // Exactly one new write is allowed for each statement. The assertion also makes sure that
        // back() below has an entry to return, and that this entry belongs to the current case.
        ASSERT_EQ(now.size(), written + 1) << c.sql;
        EXPECT_NE(now.back().find(c.reads), std::string::npos) << c.sql << "\n" << now.back();
        EXPECT_NE(now.back().find(c.last_stages), std::string::npos) << c.sql << "\n" << now.back();
    }
    // The union command fills the union collection only: no member writes.
    const auto unions = _servers->commands_with(R"("aggregation_union")");
    // The union cases of the loop above have put such commands into the log; back() on an empty
    // vector would be undefined.
    ASSERT_FALSE(unions.empty());
    EXPECT_EQ(unions.back().find("$out"), std::string::npos) << unions.back();
}

TEST_F(statement_targets, union_members_decide_for_themselves) {
    struct union_case {
        std::string sql, out;
    };
    // The first line of output is the column's name, taken from the first member. In the second
    // case the first 7 is therefore the header and the second 7 is the row.
    const std::vector<union_case> cases = {
        // One row for the member without a table, whatever the first member reads.
        {"SELECT i FROM t1 UNION ALL SELECT 7", "i\n42\n-7\n7\n"},
        {"SELECT 7 UNION ALL SELECT i FROM t1", "7\n7\n42\n-7\n"},
    };
    for (const auto& c : cases) {
        const auto result = run(c.sql + ";\n");
        EXPECT_EQ(result.err, "") << c.sql;
        // Comparing the whole text also fixes the order of the members' rows.
        EXPECT_EQ(result.out, c.out) << c.sql;
    }
}

TEST_F(statement_targets, version_comment_and_mysql_schema_answers) {
    // The version comment alone is the gateway's own answer; the mysql schema has no rows.
    const auto before = pipelines().size();
    const auto result =
        run("SELECT @@version_comment LIMIT 1;\nSELECT * FROM mysql.user;\nSELECT User FROM mysql.user;\n");
    EXPECT_EQ(result.err, "");
    // The first line is the column's header. The value after it is checked by its beginning alone,
    // so the test does not depend on the version number.
    EXPECT_EQ(result.out.substr(0, result.out.find('\n')), "@@version_comment");
    EXPECT_NE(result.out.find("TarnelSQL "), std::string::npos) << result.out;
    EXPECT_EQ(pipelines().size(), before);
}

}  // namespace
}  // namespace gateway_test

// Statements through the real mariadb client: answered inside the gateway, refused, or run
// as aggregations on the stand-in server.
#include <gtest/gtest.h>

#include "fixture.h"

namespace gateway_test {
namespace {

// Columns of t1, t2, dim and t4 in the catalogues of test and sales; t1 rows of several types.
std::string statement_fixture() {
    // raw_type has to agree with the documents below: 18 goes with the $numberLong in l, 9 with
    // the $date in dt, 8 with the booleans in b. A column missing here is unknown to the catalogue
    // even if the documents have the field.
    const std::string columns = R"([
        {"table_schema": "test", "table_name": "t1", "raw_column_name": "i", "raw_type": 16},
        {"table_schema": "test", "table_name": "t1", "raw_column_name": "l", "raw_type": 18},
        {"table_schema": "test", "table_name": "t1", "raw_column_name": "d", "raw_type": 1},
        {"table_schema": "test", "table_name": "t1", "raw_column_name": "s", "raw_type": 2},
        {"table_schema": "test", "table_name": "t1", "raw_column_name": "b", "raw_type": 8},
        {"table_schema": "test", "table_name": "t1", "raw_column_name": "dt", "raw_type": 9},
        {"table_schema": "test", "table_name": "t1", "raw_column_name": "n", "raw_type": 2},
        {"table_schema": "test", "table_name": "t1", "raw_column_name": "k", "raw_type": 16},
        {"table_schema": "test", "table_name": "dim", "raw_column_name": "k", "raw_type": 16},
        {"table_schema": "test", "table_name": "dim", "raw_column_name": "name", "raw_type": 2},
        {"table_schema": "test", "table_name": "t4", "raw_column_name": "i", "raw_type": 16},
        {"table_schema": "test", "table_name": "t3", "raw_column_name": "i", "raw_type": 16}])";
    // table_rows is what the catalogue claims and need not match the documents: t1 is listed with
    // 100 rows and holds two, dim is listed with 10 and holds one.
    const std::string tables = R"([
        {"table_schema": "test", "table_name": "t1", "table_rows": {"$numberLong": "100"}},
        {"table_schema": "test", "table_name": "dim", "table_rows": {"$numberLong": "10"}},
        {"table_schema": "test", "table_name": "t3", "table_rows": {"$numberLong": "1"}},
        {"table_schema": "test", "table_name": "t4", "table_rows": {"$numberLong": "0"}}])";
    const std::string sales = R"([
        {"table_schema": "sales", "table_name": "t2", "raw_column_name": "b", "raw_type": 16}])";
    // The second document of t1 lacks the field n, while the first holds a null, so one column
    // covers both ways to reach NULL. The entry under replies makes an aggregate on t3 fail with
    // code 50 although t3 has a document; tests that need rows must read another table.
    return R"({"databases": {"test": {
                 "t1": [{"i": 42, "l": {"$numberLong": "1234567890123"}, "d": 2.5, "s": "héllo", "b": true,
                         "dt": {"$date": {"$numberLong": "1704164645000"}}, "n": null, "k": 1},
                        {"i": -7, "l": {"$numberLong": "-1"}, "d": -0.125, "s": "", "b": false,
                         "dt": {"$date": {"$numberLong": "0"}}, "k": 2}],
                 "dim": [{"k": 1, "name": "one"}],
                 "t3": [{"i": 3}],
                 "system.information_schema.columns": )" +
           columns + R"(, "system.information_schema.tables": )" + tables + R"(},
               "sales": {"t2": [{"b": 2}], "system.information_schema.columns": )" +
           sales + R"(}},
               "users": [{"user": "alice", "pwd": "secret", "customData": {"mysql_hash": ")" +
           stored_hash("secret") + R"("}, "roles": ["tarnelSqlUser"]}],
               "buildInfo": {"tarneldb": true, "tarnelVersion": "v2.1.0", "debug": false},
               "replies": [{"command": "aggregate", "collection": "t3",
                            "reply": {"ok": 0, "errmsg": "operation exceeded time limit", "code": 50}}]})";
}

// The servers and their command log are shared by the whole suite, while each call of run opens a
// connection of its own. Options set in one call are therefore gone in the next, but logged
// commands stay.
class statements : public ::testing::Test {
protected:
    static void SetUpTestSuite() { _servers = new servers(statement_fixture()); }
    static void TearDownTestSuite() { stop_suite_servers(_servers); }
    // The statements as one batch of alice's in test; the client goes on after errors.
    static command_result run(const std::string& sql) {
        // Statements are written one to a line, since the tests find an error by the line number
        // the client prints with it.
        return mariadb_script(_servers->gateway.port(), "alice", "secret", sql, {"-D", "test"});
    }
    static std::size_t aggregates() { return _servers->commands_with(R"("aggregate")").size(); }
    // The newest logged command that holds "aggregate", or an empty text when there is none, since
    // back() must not be called on an empty vector. Call it right after the run it is meant for:
    // any later aggregation replaces the answer.
    static std::string last_aggregate() {
        const auto found = _servers->commands_with(R"("aggregate")");
        return found.empty() ? std::string() : found.back();
    }
    static servers* _servers;
};

servers* statements::_servers = nullptr;

TEST_F(statements, select_returns_values_of_each_type) {
    const auto result = run("SELECT i, l, d, s, b, dt, n FROM t1;\n");
    EXPECT_EQ(result.err, "");
    // Booleans print as 1 and 0, and the empty string as nothing between two tabs. 1704164645000
    // is milliseconds since 1970 in UTC, which gives 2024-01-02 03:04:05.000; the 0 of the second
    // row gives the epoch itself.
    EXPECT_EQ(result.out,
              "i\tl\td\ts\tb\tdt\tn\n"
              "42\t1234567890123\t2.5\théllo\t1\t2024-01-02 03:04:05.000\tNULL\n"
              "-7\t-1\t-0.125\t\t0\t1970-01-01 00:00:00.000\tNULL\n");
    // Aliases name the columns; the aggregation runs with the session's time limit.
    const auto aliased = run("SELECT i AS number, s AS text FROM t1 WHERE i = 42;\n");
    // The query selects i and s but the header reads number and text, so the names come from the
    // aliases and the values from the fields.
    EXPECT_EQ(aliased.out, "number\ttext\n42\théllo\n");
    EXPECT_NE(last_aggregate().find(R"("maxTimeMS" : { "$numberLong" : "100000" })"), std::string::npos)
        << last_aggregate();
}

TEST_F(statements, aggregates_over_no_rows_answer_one_row_of_defaults) {
    // The stand-in returns no document for a match that keeps no row, as "$group" does.
    struct case_t {
        const char* sql;
        const char* out;
    };
    // No row of t1 has i above 1000, as the values are 42 and -7. Without GROUP BY the counts
    // answer 0, the other aggregates NULL, and the constants beside them keep their values. With
    // OFFSET 1 the single default row is the one skipped, so nothing is left.
    const case_t cases[] = {
        {"SELECT COUNT(*) FROM t1 WHERE i > 1000;\n", "COUNT(*)\n0\n"},
        {"SELECT COUNT(s), SUM(i), MIN(d), MAX(s), AVG(i) FROM t1 WHERE i > 1000;\n",
         "COUNT(s)\tSUM(i)\tMIN(d)\tMAX(s)\tAVG(i)\n0\tNULL\tNULL\tNULL\tNULL\n"},
        {"SELECT 'x' AS c, COUNT(*) AS n, 7 AS k FROM t1 WHERE i > 1000;\n", "c\tn\tk\nx\t0\t7\n"},
        // Grouped, tested or skipped rows, and rows without aggregates: no row.
        {"SELECT COUNT(*) FROM t1 WHERE i > 1000 GROUP BY k;\n", ""},
        {"SELECT COUNT(*) FROM t1 WHERE i > 1000 HAVING COUNT(*) >= 0;\n", ""},
        {"SELECT COUNT(*) FROM t1 WHERE i > 1000 LIMIT 1 OFFSET 1;\n", ""},
        {"SELECT 1 FROM t1 WHERE i > 1000;\n", ""},
    };
    for (const auto& c : cases) {
        const auto result = run(c.sql);
        EXPECT_EQ(result.err, "") << c.sql;
        // For a result without rows the client prints no header either, so an empty expected text
        // means no row, not a row of empty values.
        EXPECT_EQ(result.out, c.out) << c.sql;
    }
}

TEST_F(statements, use_changes_the_database_of_the_next_statements) {
    const auto result = run("USE sales;\nSELECT b FROM t2;\nSELECT DATABASE();\n");
    EXPECT_EQ(result.err, "");
    // Four characters cover the header and the row of the first SELECT. That t2 is found at all
    // shows the change of database, since it exists in sales and not in test.
    EXPECT_EQ(result.out.substr(0, 4), "b\n2\n");
    // The gateway's log is written apart from the answer to the client, so the line is waited for
    // instead of being looked up once.
    EXPECT_TRUE(_servers->gateway.wait_for_log("Using db sales"));
}

// CONNECTION_ID() answers the id the handshake gave the connection (the client's "status"
// shows it), the same for each statement of one connection and another for the next.
TEST_F(statements, connection_id_is_the_connections_own) {
    std::vector<std::string> answers;
    for (int connection = 0; connection < 2; ++connection) {
        // Each pass of the loop is a new connection. Its two SELECTs must agree with each other
        // and with what the client itself prints for status.
        const auto result = run("SELECT CONNECTION_ID() FROM dim;\nSELECT CONNECTION_ID() FROM dim;\nstatus\n");
        EXPECT_EQ(result.err, "");
        const std::string answer_prefix = "CONNECTION_ID()\n";
        // The header of the first result set is followed by its value, which runs up to the next
        // line break.
        const auto first = result.out.find(answer_prefix);
        ASSERT_NE(first, std::string::npos) << result.out;
        const auto value_start = first + answer_prefix.size();
        const std::string answer = result.out.substr(value_start, result.out.find('\n', value_start) - value_start);
        // The search starts behind the first header, so it can only match the second result set.
        // The line break at the end keeps an id such as 12 from matching 123.
        const auto second = result.out.find(answer_prefix + answer + "\n", value_start);
        EXPECT_NE(second, std::string::npos) << result.out;
        const auto told = result.out.find("Connection id:");
        ASSERT_NE(told, std::string::npos) << result.out;
        // 14 is the length of "Connection id:". The blanks and tabs that the client puts after the
        // label are skipped before the id is read.
        const auto id_start = result.out.find_first_not_of(" \t", told + 14);
        EXPECT_EQ(result.out.substr(id_start, result.out.find('\n', id_start) - id_start), answer) << result.out;
        answers.push_back(answer);
    }
    // Both entries exist here, because a failed ASSERT_ in the loop would have left the test.
    EXPECT_NE(answers[0], answers[1]);
}

TEST_F(statements, options_set_change_the_next_aggregation) {
    struct option_case {
        std::string set;
        std::string in_pipeline;  // what the next aggregate command holds, or ""
    };
    // Both ways of assigning are covered, "=" and ":=". The second case sets two options in one
    // statement and looks for the first of them in the command.
    const std::vector<option_case> cases = {
        {"SET @maxTimeMS = 1234", R"("maxTimeMS" : { "$numberLong" : "1234" })"},
        {"SET @maxTimeMS = 99, @tarnelwOptimizer = 0", R"("maxTimeMS" : { "$numberLong" : "99" })"},
        {"SET @tarnelwOptimizer := 0", R"({ "$optimizer" : { "$numberInt" : "0" } })"},
    };
    for (const auto& c : cases) {
        // SET and SELECT have to go in one batch: the options belong to the session, and the next
        // call of run starts a new one.
        const auto result = run(c.set + ";\nSELECT i FROM t1 WHERE i = 42;\n");
        EXPECT_EQ(result.err, "") << c.set;
        EXPECT_EQ(result.out, "i\n42\n") << c.set;
        EXPECT_NE(last_aggregate().find(c.in_pipeline), std::string::npos) << c.set << "\n" << last_aggregate();
    }
    // Without the switch the optimizer stays on.
    run("SELECT i FROM t1;\n");
    // This run is a new session, so the 0 set by the last case above no longer holds and the
    // command carries no $optimizer.
    EXPECT_EQ(last_aggregate().find("$optimizer"), std::string::npos) << last_aggregate();

    // The other two options, read back by the next statement as constants.
    const auto read_back = run(
        "SET @explicitTableOrder = 1, @groupFirst = -2;\nSELECT @explicitTableOrder, @groupFirst FROM t1 WHERE i = 42;\n");
    EXPECT_EQ(read_back.err, "");
    EXPECT_EQ(read_back.out, "@explicitTableOrder\t@groupFirst\n1\t-2\n");

    // Their effect on a join: the first table of FROM becomes the fact table; the fact table
    // is grouped before the join.
    const std::string join = "EXPLAIN SELECT dim.k, SUM(i) FROM dim, t1 WHERE dim.k = t1.k GROUP BY dim.k;\n";
    // Three plans come from one session. The first two explain the same join, without and with
    // @explicitTableOrder. The third statement sets that option back to 0 before it turns on
    // @groupFirst, so that each plan shows the effect of one option.
    const auto plans =
        run(join + "SET @explicitTableOrder = 1;\n" + join + "SET @explicitTableOrder = 0, @groupFirst = 1;\n" +
            "EXPLAIN SELECT t1.k, SUM(i) FROM t1, dim WHERE t1.k = dim.k GROUP BY t1.k;\n");
    EXPECT_EQ(plans.err, "");
    // Returns the name of the first stage of the plan found at or after `from`, with both its
    // quotes: it goes to "db.", then to the next quote followed by a dollar sign, and cuts at the
    // closing quote. A plan that starts with a join gives "$join" in quotes.
    const auto first_stage = [&](std::size_t from) {
        const auto at = plans.out.find("\"$", plans.out.find("db.", from));
        return plans.out.substr(at, plans.out.find('"', at + 1) - at + 1);
    };
    // By default t1 leads the plan although FROM names dim first; with the option on, dim leads.
    const auto first = plans.out.find("db.t1.aggregate");
    const auto second = plans.out.find("db.dim.aggregate");
    // The search starts at the second plan, as otherwise it would find the first plan's db.t1
    // again.
    const auto third = plans.out.find("db.t1.aggregate", second);
    // The three positions are checked before first_stage uses them, since a search from npos finds
    // nothing and the substr after it would throw.
    ASSERT_NE(first, std::string::npos) << plans.out;
    ASSERT_NE(second, std::string::npos) << plans.out;
    ASSERT_NE(third, std::string::npos) << plans.out;
    EXPECT_LT(first, second) << plans.out;
    // The same fact table begins with a join in the first plan and with a group in the third,
    // where @groupFirst is 1.
    EXPECT_EQ(first_stage(first), "\"$join\"");
    EXPECT_EQ(first_stage(third), "\"$group\"");
}

TEST_F(statements, wrong_option_values_are_refused_and_the_session_goes_on) {
    const auto result =
        run("SET @maxTimeMS = 0;\nSET @maxTimeMS = -5;\nSET @maxTimeMS = 'abc';\nSET PASSWORD = PASSWORD('x');\n"
            "SELECT i FROM t1 WHERE i = 42;\n");
    // The whole message is compared once, for the 0. The two checks after it stop at the option's
    // name, as they differ only in the value and the line.
    EXPECT_NE(result.err.find("ERROR 1231 (TLX05) at line 1: Wrong value 0for 'maxTimeMS' - must be a positive "
                              "integral number"),
              std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find("ERROR 1231 (TLX05) at line 2: Wrong value -5for 'maxTimeMS'"), std::string::npos);
    EXPECT_NE(result.err.find("ERROR 1231 (TLX05) at line 3: Wrong value 'abc'for 'maxTimeMS'"), std::string::npos);
    EXPECT_NE(result.err.find("ERROR 1235 (TLX15) at line 4: SET PASSWORD not supported"), std::string::npos);
    EXPECT_EQ(result.out, "i\n42\n");
    // The limit is still the default of 100000, so none of the three refused values was kept.
    EXPECT_NE(last_aggregate().find(R"("maxTimeMS" : { "$numberLong" : "100000" })"), std::string::npos);
}

TEST_F(statements, answers_made_inside_the_gateway_send_nothing_to_the_backend) {
    const auto before = aggregates();
    // Nothing is written inside a transaction: its statements answer OK, as ROLLBACK does.
    const auto result =
        run("SELECT i FROM t1 LIMIT 0;\nSELECT user FROM mysql.user;\nROLLBACK;\nSET NAMES utf8;\n"
            "SET autocommit = 1;\nSHOW WARNINGS;\nBEGIN;\nCOMMIT;\nSTART TRANSACTION;\n"
            "ROLLBACK;\nBEGIN WORK;\nCOMMIT WORK;\nSTART TRANSACTION READ ONLY;\nCOMMIT;\n"
            "SET autocommit = 0;\nSET autocommit = 1;\n");
    EXPECT_EQ(result.err, "");
    // The client prints nothing for an OK and nothing for a result set without rows, which is what
    // LIMIT 0, mysql.user and SHOW WARNINGS give here.
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(aggregates(), before);
}

TEST_F(statements, statements_that_are_not_run_are_refused_with_their_kind) {
    // Each statement is paired with the command code that the refusal reports. Both forms of
    // CREATE TABLE share the code 0x1, with or without a SELECT.
    const std::vector<std::pair<std::string, std::string>> refused = {
        {"UPDATE t1 SET i = 1", "0x4"},     {"INSERT INTO t1 VALUES (1)", "0x5"},        {"DELETE FROM t1", "0x7"},
        {"CREATE TABLE t5 (a INT)", "0x1"}, {"CREATE TABLE t5 SELECT i FROM t1", "0x1"}, {"DROP TABLE t1", "0x9"}};
    std::string batch;
    for (const auto& c : refused) batch += c.first + ";\n";
    const auto before = aggregates();
    const auto result = run(batch + "SELECT i FROM t1 WHERE i = -7;\n");
    // The client counts lines from 1 and the vector from 0, hence line - 1. Each statement must
    // stay on a line of its own for the two to match.
    for (std::size_t line = 1; line <= refused.size(); ++line) {
        // The line break at the end is part of the expected text, so that 0x1 is not found inside
        // a longer code such as 0x10.
        const std::string expected = "ERROR 1064 (TLX06) at line " + std::to_string(line) + ": Unknown command " +
                                     refused[line - 1].second + "\n";
        EXPECT_NE(result.err.find(expected), std::string::npos) << refused[line - 1].first << "\n" << result.err;
    }
    EXPECT_EQ(result.out, "i\n-7\n");
    // The one additional aggregation is that of the closing SELECT; none of the refused statements
    // has caused any.
    EXPECT_EQ(aggregates(), before + 1);
    // The log names the statement and its kind.
    EXPECT_TRUE(_servers->gateway.wait_for_log("Query DELETE FROM t1 parsed as command code 0x7: not supported"));
}

TEST_F(statements, errors_are_answered_and_the_session_goes_on) {
    const auto result =
        run("DELETE FROM t1;\nSELECT i FROM t1 INTO @x;\nSELECT i FROM t3;\nSELECT (;\n"
            "SELECT s FROM t1 WHERE i = 42;\n");
    EXPECT_NE(result.err.find("ERROR 1064 (TLX06) at line 1"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("ERROR 1235 (TLX15) at line 2"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("ERROR 1105 (TLX01) at line 3"), std::string::npos) << result.err;
    // The backend's own message reaches the client, under the general error number 1105.
    EXPECT_NE(result.err.find("operation exceeded time limit"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("ERROR 1064 (TLX13) at line 4"), std::string::npos) << result.err;
    EXPECT_EQ(result.out, "s\nhéllo\n");
}

TEST_F(statements, without_a_current_database_a_table_needs_its_database) {
    struct no_db_case {
        std::string sql;
        std::string out;  // "" with the error below
        std::string err;
    };
    // A table needs either a current database or a database in its name. Naming test.t1 does not
    // make test current, so DATABASE() still answers NULL in the last case.
    const std::vector<no_db_case> cases = {
        {"SELECT i FROM t1", "", "ERROR 1046 (3D000) at line 1: No database selected\n"},
        {"SELECT t1.i FROM t1 JOIN dim ON t1.k = dim.k", "", "ERROR 1046 (3D000) at line 1: No database selected\n"},
        {"SHOW TABLES", "", "ERROR 1046 (3D000) at line 1: No database selected\n"},
        {"SELECT i FROM test.t1 WHERE i = 42", "i\n42\n", ""},
        {"SELECT DATABASE() FROM test.t1 WHERE i = 42", "DATABASE()\nNULL\n", ""},
    };
    for (const auto& c : cases) {
        // run cannot be used here, since it selects test as the current database.
        const auto result = mariadb(_servers->gateway.port(), "alice", "secret", c.sql);
        // An empty expected error needs a comparison of its own, because find with an empty text
        // succeeds on any output.
        if (c.err.empty()) {
            EXPECT_EQ(result.err, "") << c.sql;
        } else {
            EXPECT_NE(result.err.find(c.err), std::string::npos) << c.sql << "\n" << result.err;
        }
        EXPECT_EQ(result.out, c.out) << c.sql;
    }
}

TEST_F(statements, names_literals_and_variables_answer_what_mysql_answers) {
    struct answer_case {
        std::string sql;
        std::string out;
    };
    const std::vector<answer_case> cases = {
        // WHERE reads the column s, not the alias s of i.
        {"SELECT i AS s FROM t1 WHERE s = 'héllo'", "s\n42\n"},
        // A literal keeps what follows a NUL byte.
        {"SELECT 'x\\0y' AS t FROM t1 WHERE i = 42", "t\nx\\0y\n"},
        // A latin1 literal is compared and returned as the same text in UTF-8.
        {"SELECT _latin1'caf\xE9' AS t FROM t1 WHERE s = _latin1'h\xE9llo'", "t\ncafé\n"},
        // An unset user variable is NULL.
        {"SELECT @nosuch AS v FROM t1 WHERE i = 42", "v\nNULL\n"},
        // Column names ignore letter case: the documents' fields are read as the catalogue spells them.
        {"SELECT I, t1.D FROM t1 WHERE S = 'héllo'", "I\tD\n42\t2.5\n"},
    };
    for (const auto& c : cases) {
        const auto result = run(c.sql + ";\n");
        EXPECT_EQ(result.err, "") << c.sql;
        EXPECT_EQ(result.out, c.out) << c.sql << "\n" << last_aggregate();
    }
}

TEST_F(statements, insert_select_runs_one_aggregation_that_writes_the_target) {
    const auto result = run("INSERT INTO t4 SELECT i FROM t1;\n");
    EXPECT_EQ(result.err, "");
    // The same command reads t1 and holds the $out stage: the rows go from one collection to the
    // other inside the backend.
    EXPECT_NE(last_aggregate().find(R"("aggregate" : "t1")"), std::string::npos) << last_aggregate();
    EXPECT_NE(last_aggregate().find("$out"), std::string::npos) << last_aggregate();
    EXPECT_TRUE(_servers->gateway.wait_for_log("Insert from "));
}

// Long flat lists are refused with one error on a worker thread; the gateway keeps serving.
TEST_F(statements, long_argument_lists_are_refused_and_the_gateway_goes_on) {
    // With the first i this makes 5001 arguments, and the CASE below has 6000 branches, both far
    // above the limit of 256. The lists are long but not nested, so the number of items is what
    // gets them refused.
    std::string coalesce = "SELECT COALESCE(i";
    for (int n = 0; n < 5000; ++n) coalesce += ", i";
    std::string whens = "SELECT CASE";
    for (int n = 0; n < 6000; ++n) whens += " WHEN i = " + std::to_string(n) + " THEN " + std::to_string(n);
    const auto result = run(coalesce + ") FROM t1;\n" + whens + " END FROM t1;\nSELECT i FROM t1 WHERE i = 42;\n");
    EXPECT_NE(result.err.find("ERROR 1235 (TLX15) at line 1: COALESCE with more than 256 arguments not supported"),
              std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find("ERROR 1235 (TLX15) at line 2: CASE with more than 256 WHEN branches not supported"),
              std::string::npos)
        << result.err;
    EXPECT_EQ(result.out, "i\n42\n");
    // A second connection is opened after the refusals, which shows that the gateway itself still
    // serves and not just the session that was refused.
    EXPECT_EQ(run("SELECT i FROM t1 WHERE i = -7;\n").out, "i\n-7\n");
}

}  // namespace
}  // namespace gateway_test

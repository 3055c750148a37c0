// Values whose MySQL type says more than their BSON type, as the client sees them: the scale
// of a DECIMAL and its rounding, a DATE's day, a DATETIME's digits of a second.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture.h"

namespace gateway_test {
namespace {

// One table of doubles next to an integer: halves that a binary double holds a little below
// (2.345, 1.005), exact halves of either sign, a negative that rounds to zero, a NULL; a date
// of whole seconds, one with milliseconds and missing ones.
std::string forms_fixture() {
    // These rows describe the fields of both tables and are spliced into the fixture below as a
    // collection of their own. The documents of t repeat the same names, so a field added there
    // needs a row here too. target is described here but gets no documents: the INSERT tests fill
    // it.
    const std::string columns = R"([
        {"table_schema": "test", "table_name": "t", "raw_column_name": "k", "raw_type": 16},
        {"table_schema": "test", "table_name": "t", "raw_column_name": "x", "raw_type": 1},
        {"table_schema": "test", "table_name": "t", "raw_column_name": "i", "raw_type": 16},
        {"table_schema": "test", "table_name": "t", "raw_column_name": "w", "raw_type": 9},
        {"table_schema": "test", "table_name": "target", "raw_column_name": "n", "raw_type": 16},
        {"table_schema": "test", "table_name": "target", "raw_column_name": "s", "raw_type": 2},
        {"table_schema": "test", "table_name": "target", "raw_column_name": "d", "raw_type": 9}])";
    // The hash stored for alice is made from the same password that rows() logs in with; change
    // one without the other and every statement here fails at login. Documents 3 to 7 leave out w,
    // which gives the missing dates, while document 7 holds explicit nulls in x and i.
    return R"({"databases": {"test": {
                 "t": [{"k": 1, "x": 2.345, "i": 7, "w": {"$date": "2021-03-04T05:06:07Z"}}, {"k": 2, "x": -2.5, "i": -7, "w": {"$date": "2021-03-04T05:06:07.123Z"}}, {"k": 3, "x": 12.3, "i": 0},
                       {"k": 4, "x": 1.005, "i": 1}, {"k": 5, "x": 0.125, "i": 2}, {"k": 6, "x": -0.004, "i": 3},
                       {"k": 7, "x": null, "i": null}],
                 "system.information_schema.schemata": [{"SCHEMA_NAME": "test"}],
                 "system.information_schema.columns": )" +
           columns + R"(}},
               "users": [{"user": "alice", "pwd": "secret", "customData": {"mysql_hash": ")" +
           stored_hash("secret") + R"("}, "roles": ["tarnelSqlUser"]}],
               "buildInfo": {"tarneldb": true, "tarnelVersion": "v2.1.0", "debug": false}})";
}

// One backend and one gateway serve all tests of the suite, so what one test inserts stays visible
// to the next. t is only read. target collects rows, so a test that reads it must either run while
// it is empty or pick its own rows with WHERE.
class column_forms : public ::testing::Test {
protected:
    static void SetUpTestSuite() { _servers = new servers(forms_fixture()); }
    static void TearDownTestSuite() { stop_suite_servers(_servers); }
    // Runs one statement as alice with test as the default database. Options in extra come after
    // -D test and ahead of the statement, which mariadb() appends last.
    static command_result rows(const std::string& sql, const std::vector<std::string>& extra = {}) {
        std::vector<std::string> args = {"-D", "test"};
        args.insert(args.end(), extra.begin(), extra.end());
        return mariadb(_servers->gateway.port(), "alice", "secret", sql, args);
    }
    // Null outside the suite's run: SetUpTestSuite fills it before the first test, and
    // stop_suite_servers deletes the object and sets it back to null.
    static servers* _servers;
};

servers* column_forms::_servers = nullptr;

// Here rows is the client's whole batch output: a header line of column names, then one line per
// row, with tabs between columns and NULL spelled out.
struct form_case {
    std::string sql, rows;
};

// Unlike in form_case, rows is a statement here: the SELECT that reads back what sql wrote. Its
// output is compared with expected.
struct written_case {
    std::string sql, rows, expected;
};

// The rounding follows the decimal digits, not the binary value: 1.005 is stored slightly below
// itself and still gives 1.01. Multiplied by 100 first, it is the double 100.49999999999999 and
// gives 100. Without a scale the cast keeps no digits, so -2.5 becomes -3. -0.004 loses its sign
// along with its digits. DECIMAL(3,2) holds at most 9.99, so 12.3 is cut to that.
TEST_F(column_forms, a_decimal_cast_rounds_half_away_from_zero_and_shows_its_scale) {
    const std::vector<form_case> cases = {
        {"SELECT CAST(x AS DECIMAL(10,2)) AS d FROM t ORDER BY k", "d\n2.35\n-2.50\n12.30\n1.01\n0.13\n0.00\nNULL\n"},
        {"SELECT CAST(x AS DECIMAL) AS d FROM t ORDER BY k", "d\n2\n-3\n12\n1\n0\n0\nNULL\n"},
        {"SELECT CONVERT(x, DECIMAL(6,1)) AS d FROM t ORDER BY k", "d\n2.3\n-2.5\n12.3\n1.0\n0.1\n0.0\nNULL\n"},
        {"SELECT CAST(x * 100 AS DECIMAL(10,0)) AS d FROM t ORDER BY k", "d\n235\n-250\n1230\n100\n13\n0\nNULL\n"},
        {"SELECT CAST(i AS DECIMAL(6,2)) AS d FROM t ORDER BY k", "d\n7.00\n-7.00\n0.00\n1.00\n2.00\n3.00\nNULL\n"},
        {"SELECT CAST(x AS DECIMAL(3,2)) AS d FROM t ORDER BY k", "d\n2.35\n-2.50\n9.99\n1.01\n0.13\n0.00\nNULL\n"},
    };
    for (const auto& c : cases) {
        const auto result = rows(c.sql);
        // The error text is compared before the rows, so a refused statement shows its message and
        // not just an empty result.
        EXPECT_EQ(result.err, "") << c.sql;
        EXPECT_EQ(result.out, c.rows) << c.sql;
    }
}

TEST_F(column_forms, a_decimal_cast_column_carries_its_scale) {
    // The plain x beside the cast marks where the description of d ends in the client's output.
    const auto result =
        rows("SELECT CAST(x AS DECIMAL(10,2)) AS d, x FROM t WHERE k = 1", {"--column-type-info", "-t"});
    EXPECT_EQ(result.err, "");
    const auto decimal = result.out.find("Field   1:  `d`");
    const auto plain = result.out.find("Field   2:  `x`");
    // Both positions must be found before the cut: substr throws when it starts at npos.
    ASSERT_NE(decimal, std::string::npos) << result.out;
    ASSERT_NE(plain, std::string::npos) << result.out;
    // Only the text from the first field's heading to the second's is searched, so a type or scale
    // printed for x cannot satisfy the checks on d.
    const std::string first = result.out.substr(decimal, plain - decimal);
    EXPECT_NE(first.find("Type:       NEWDECIMAL"), std::string::npos) << first;
    EXPECT_NE(first.find("Decimals:   2"), std::string::npos) << first;
}

TEST_F(column_forms, a_day_is_sent_as_a_date_column_of_its_day) {
    // The type follows the expression. A format with day parts alone gives a date, one with %H:%i
    // a date and time. Adding a DAY or MONTH keeps the date, while adding an HOUR to midnight
    // turns it into 2021-03-04 01:00:00. MIN, COALESCE, IF and GROUP BY keep the date type, and
    // CONCAT takes the text of that type, without a time.
    const std::vector<form_case> cases = {
        {"SELECT STR_TO_DATE('2021-03-04', '%Y-%m-%d') AS d FROM t WHERE k = 1", "d\n2021-03-04\n"},
        {"SELECT STR_TO_DATE('04/03/2021 10:20', '%d/%m/%Y %H:%i') AS d FROM t WHERE k = 1",
         "d\n2021-03-04 10:20:00\n"},
        {"SELECT MIN(DATE(w)) AS d FROM t", "d\n2021-03-04\n"},
        {"SELECT COALESCE(DATE(w), DATE(w)) AS d FROM t WHERE k = 1", "d\n2021-03-04\n"},
        {"SELECT IF(k > 0, DATE(w), NULL) AS d FROM t WHERE k = 1", "d\n2021-03-04\n"},
        {"SELECT DATE(w) + INTERVAL 1 DAY AS d FROM t WHERE k = 1", "d\n2021-03-05\n"},
        {"SELECT DATE(w) + INTERVAL 1 HOUR AS d FROM t WHERE k = 1", "d\n2021-03-04 01:00:00\n"},
        {"SELECT DATE(w) AS d, COUNT(*) AS c FROM t WHERE k = 1 GROUP BY DATE(w)", "d\tc\n2021-03-04\t1\n"},
        {"SELECT CONCAT(STR_TO_DATE('2021-03-04', '%Y-%m-%d'), 'x') AS d FROM t WHERE k = 1", "d\n2021-03-04x\n"},
        {"SELECT CONCAT(DATE(w) + INTERVAL 1 MONTH, 'x') AS d FROM t WHERE k = 1", "d\n2021-04-04x\n"},
    };
    for (const auto& c : cases) {
        const auto result = rows(c.sql);
        EXPECT_EQ(result.err, "") << c.sql;
        EXPECT_EQ(result.out, c.rows) << c.sql;
    }
    // The text 2021-03-04 alone could also come from a string column, so the type is checked as
    // well. The newline in the search keeps DATETIME from matching.
    const auto described = rows("SELECT DATE(w) AS d FROM t WHERE k = 1", {"--column-type-info", "-t"});
    EXPECT_NE(described.out.find("Type:       DATE\n"), std::string::npos) << described.out;
}

// Every value of a date column shows the digits of a second of its type, as MariaDB answers.
TEST_F(column_forms, a_datetime_column_shows_one_number_of_digits) {
    // The column's digits are the largest number among its parts: w has 3, a day 0, and an
    // interval of 1.5 seconds 1. So w plus 1.5 seconds shows .500, a day plus 1.5 seconds shows
    // .5, and IF over w and a day shows .000 for the day. In the UNION the second branch has none
    // of its own but prints 01:00:00.0, because the first has one.
    const std::vector<form_case> cases = {
        {"SELECT w AS d FROM t WHERE k < 3 ORDER BY k", "d\n2021-03-04 05:06:07.000\n2021-03-04 05:06:07.123\n"},
        {"SELECT DATE_ADD(w, INTERVAL 1.5 SECOND) AS d FROM t WHERE k < 4 ORDER BY k",
         "d\n2021-03-04 05:06:08.500\n2021-03-04 05:06:08.623\nNULL\n"},
        {"SELECT DATE_ADD(DATE(w), INTERVAL 1.5 SECOND) AS d FROM t WHERE k < 3 ORDER BY k",
         "d\n2021-03-04 00:00:01.5\n2021-03-04 00:00:01.5\n"},
        {"SELECT CAST(w AS DATETIME) AS a, CAST(w AS DATETIME(2)) AS b, CAST(w AS DATETIME(6)) AS c FROM t "
         "WHERE k < 3 ORDER BY k",
         "a\tb\tc\n2021-03-04 05:06:07\t2021-03-04 05:06:07.00\t2021-03-04 05:06:07.000000\n"
         "2021-03-04 05:06:07\t2021-03-04 05:06:07.12\t2021-03-04 05:06:07.123000\n"},
        {"SELECT IF(k > 1, w, DATE(w)) AS d FROM t WHERE k < 3 ORDER BY k",
         "d\n2021-03-04 00:00:00.000\n2021-03-04 05:06:07.123\n"},
        {"SELECT MAX(w) AS a, MIN(w) AS b FROM t", "a\tb\n2021-03-04 05:06:07.123\t2021-03-04 05:06:07.000\n"},
        {"SELECT CONCAT(CAST(w AS DATETIME(1)), 'x') AS a, CONCAT(w, 'y') AS b FROM t WHERE k < 4 ORDER BY k",
         "a\tb\n2021-03-04 05:06:07.0x\t2021-03-04 05:06:07.000y\n2021-03-04 05:06:07.1x\t2021-03-04 "
         "05:06:07.123y\nNULL\tNULL\n"},
        {"SELECT DATE_ADD(DATE(w), INTERVAL 1.5 SECOND) AS d FROM t WHERE k = 1 UNION ALL "
         "SELECT DATE_ADD(DATE(w), INTERVAL 1 HOUR) FROM t WHERE k = 2",
         "d\n2021-03-04 00:00:01.5\n2021-03-04 01:00:00.0\n"},
        // A derived table's column shows the digits of its item, a constant's too.
        {"SELECT d.a, d.b FROM (SELECT CAST('2020-01-01' AS DATETIME) AS a, CAST(w AS DATETIME(2)) AS b FROM t "
         "WHERE k < 3) AS d ORDER BY d.b",
         "a\tb\n2020-01-01 00:00:00\t2021-03-04 05:06:07.00\n2020-01-01 00:00:00\t2021-03-04 05:06:07.12\n"},
        {"SELECT e.a, e.w FROM (SELECT d.a, d.w FROM (SELECT CAST('20210304' AS DATETIME) AS a, w FROM t WHERE k = 2) "
         "AS d) AS e",
         "a\tw\n2021-03-04 00:00:00\t2021-03-04 05:06:07.123\n"},
    };
    for (const auto& c : cases) {
        const auto result = rows(c.sql);
        EXPECT_EQ(result.err, "") << c.sql;
        EXPECT_EQ(result.out, c.rows) << c.sql;
    }
}

// The column definition carries the digits as its decimals; a DATE has none.
TEST_F(column_forms, a_datetime_column_carries_its_digits) {
    const auto result = rows(
        "SELECT w, CAST(w AS DATETIME(2)) AS c, NOW(3) AS n, CAST(w AS DATETIME) AS z, DATE(w) AS d FROM t "
        "WHERE k = 1",
        {"--column-type-info", "-t"});
    EXPECT_EQ(result.err, "");
    // The entries stand in the order of the select list, since the loop builds each field number
    // from the index. The value of NOW(3) changes from run to run, so only descriptions are
    // compared.
    const std::vector<std::pair<std::string, std::string>> expected = {{"`w`", "Decimals:   3"},
                                                                       {"`c`", "Decimals:   2"},
                                                                       {"`n`", "Decimals:   3"},
                                                                       {"`z`", "Decimals:   0"},
                                                                       {"`d`", "Decimals:   0"}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const auto start = result.out.find("Field   " + std::to_string(i + 1) + ":  " + expected[i].first);
        ASSERT_NE(start, std::string::npos) << result.out;
        // The search starts one character on, or it would find this field's own heading again. The
        // last field has no heading after it and runs to the end of the output.
        const auto end = result.out.find("Field   ", start + 1);
        const std::string field = result.out.substr(start, end == std::string::npos ? end : end - start);
        EXPECT_NE(field.find(expected[i].second), std::string::npos) << field;
        // Only the last entry is expected to be a DATE; a date and time column added after it
        // would need this condition changed.
        EXPECT_NE(field.find(i + 1 < expected.size() ? "Type:       TIMESTAMP" : "Type:       DATE\n"),
                  std::string::npos)
            << field;
    }
}

// The same day ends up in two forms: the text field s keeps 2021-03-04, the date field d reads
// back as midnight with three digits. The SELECT has no WHERE and expects exactly one row, so this
// test must run before the one below, which adds more to target.
TEST_F(column_forms, a_day_written_by_insert_select_takes_the_type_of_its_field) {
    const auto written = rows(
        "INSERT INTO target (n, s, d) SELECT k, STR_TO_DATE('2021-03-04', '%Y-%m-%d'), DATE(w) FROM t WHERE k = 1");
    EXPECT_EQ(written.err, "");
    const auto result = rows("SELECT n, s, d FROM target");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, "n\ts\td\n1\t2021-03-04\t2021-03-04 00:00:00.000\n");
}

TEST_F(column_forms, a_value_written_by_insert_select_is_converted_to_the_type_of_its_field) {
    // Each SELECT finds its own row by a value that no other insert leaves in target. Storing -2.5
    // in n gives -2, where the DECIMAL cast above gives -3. The number 20210304050607 does not fit
    // in 32 bits, so n has to take a wider integer.
    const std::vector<written_case> cases = {
        // A double into an integer field rounds half to even; a number into a text field is its
        // text; a date text constant into a date field is that date.
        {"INSERT INTO target (n, s, d) SELECT x, x, '21-03-04 05:06' FROM t WHERE k = 2",
         "SELECT n, s, d FROM target WHERE s = '-2.5'", "n\ts\td\n-2\t-2.5\t2021-03-04 05:06:00.000\n"},
        // A date into an integer field is its digits, into a text field its DATETIME(3) text.
        {"INSERT INTO target (n, s) SELECT w, w FROM t WHERE k = 1", "SELECT n, s FROM target WHERE n = 20210304050607",
         "n\ts\n20210304050607\t2021-03-04 05:06:07.000\n"},
        // A text constant into an integer field is the number MySQL reads in it.
        {"INSERT INTO target (n, s) SELECT '12.5', 'twelve' FROM t WHERE k = 1",
         "SELECT n FROM target WHERE s = 'twelve'", "n\n12\n"},
    };
    for (const auto& c : cases) {
        const auto written = rows(c.sql);
        EXPECT_EQ(written.err, "") << c.sql;
        const auto result = rows(c.rows);
        EXPECT_EQ(result.err, "") << c.rows;
        EXPECT_EQ(result.out, c.expected) << c.sql;
    }
    // Where MySQL's strict mode may fail the statement, nothing is written.
    for (const char* refused : {"INSERT INTO target (n) SELECT s FROM target", "INSERT INTO target (d) SELECT k FROM t",
                                "INSERT INTO target (d) SELECT DATE(k) FROM t"}) {
        // The error must be the gateway's own refusal, not just any failure. DATE(k) is refused
        // although its type is a date, as k is a number that need not read as one.
        const auto result = rows(refused);
        EXPECT_NE(result.err.find("not supported yet"), std::string::npos) << refused << "\n" << result.err;
    }
}

}  // namespace
}  // namespace gateway_test

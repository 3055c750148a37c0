// The expression builder through the real engine: SQL text in, the document a stage
// writes for a condition or a select item out.
#include <functional>
#include <stdexcept>

#include "builder_fixture.h"
#include "exception.h"
#include "utils/date.h"

namespace tarnelsql::builder_test {
namespace {

using stage::step;

// GoogleTest makes a new object of this class for each test, so no session, parsed statement or
// name map passes from one test to the next. The empty class only gives the tests their suite
// name.
class builder : public builder_fixture {};

// Conditions of one table as the first match stage writes them.
const text_case where_cases[] = {
    {"SELECT a FROM f WHERE price >= 10", R"({ "price" : { "$gte" : 10 } })"},
    {"SELECT a FROM f WHERE a = 3", R"({ "a" : 3 })"},
    {"SELECT a FROM f WHERE 10 < price", R"({ "price" : { "$gt" : 10 } })"},
    {"SELECT a FROM f WHERE 10 >= price", R"({ "price" : { "$lte" : 10 } })"},
    {"SELECT a FROM f WHERE a <> 3", R"({ "a" : { "$nin" : [ 3, null ] } })"},
    {"SELECT a FROM f WHERE a + b > 5",
     R"({ "$and" : [ { "$expr" : { "$gt" : [ { "$add" : [ "$a", "$b" ] }, 5 ] } }, { "$expr" : { "$gt" : [ "$a", null ] } }, { "$expr" : { "$gt" : [ "$b", null ] } } ] })"},
    {"SELECT a FROM f WHERE a IS NULL", R"({ "a" : null })"},
    {"SELECT a FROM f WHERE a IS NOT NULL", R"({ "a" : { "$ne" : null } })"},
    {"SELECT a FROM f WHERE a IN (3, 1, 3)", R"({ "a" : { "$in" : [ 3, 1, 3 ] } })"},
    {"SELECT a FROM f WHERE a NOT IN (1, 2)", R"({ "a" : { "$nin" : [ 1, 2, null ] } })"},
    {"SELECT a FROM f WHERE a BETWEEN 1 AND 5", R"({ "a" : { "$gte" : 1, "$lte" : 5 } })"},
    {"SELECT a FROM f WHERE a NOT BETWEEN 1 AND 5",
     R"({ "$or" : [ { "a" : { "$lt" : 1 } }, { "a" : { "$gt" : 5 } } ] })"},
    {"SELECT a FROM f WHERE a > 1 AND b = 2", R"({ "a" : { "$gt" : 1 }, "b" : 2 })"},
    {"SELECT a FROM f WHERE a > 1 AND a < 5", R"({ "a" : { "$gt" : 1, "$lt" : 5 } })"},
    {"SELECT a FROM f WHERE a = 3 AND a > 0", R"({ "a" : { "$eq" : 3, "$gt" : 0 } })"},
    {"SELECT a FROM f WHERE a > 1 AND a > 5", R"({ "$and" : [ { "a" : { "$gt" : 1 } }, { "a" : { "$gt" : 5 } } ] })"},
    {"SELECT a FROM f WHERE a > 1 AND a < 5 AND b > 2",
     R"({ "$and" : [ { "a" : { "$gt" : 1 } }, { "a" : { "$lt" : 5 } } ], "b" : { "$gt" : 2 } })"},
    // One "$and" array, never the key twice.
    {"SELECT a FROM f WHERE a > 1 AND a > 5 AND b = 1 AND b = 2",
     R"({ "$and" : [ { "a" : { "$gt" : 1 } }, { "a" : { "$gt" : 5 } }, { "b" : 1 }, { "b" : 2 } ] })"},
    {"SELECT a FROM f WHERE (a > 1 AND b < 5) OR c = 3",
     R"({ "$or" : [ { "$and" : [ { "a" : { "$gt" : 1 } }, { "b" : { "$lt" : 5 } } ] }, { "c" : 3 } ] })"},
    {"SELECT a FROM f WHERE (a > 1 AND a < 5) OR c = 3",
     R"({ "$or" : [ { "a" : { "$gt" : 1, "$lt" : 5 } }, { "c" : 3 } ] })"},
    // A merged group whose member is no operator document on the field: the "$and" form.
    {"SELECT a FROM f WHERE a > 1 AND ROUND(a, 2)",
     R"({ "$and" : [ { "$and" : [ { "a" : { "$gt" : 1 } }, { "$expr" : { "$round" : [ "$a", 2 ] } } ] }, { "$expr" : { "$gt" : [ "$a", null ] } } ] })"},
    // Merging a > 1 and 5 < a would write "$gt" twice.
    {"SELECT a FROM f WHERE a > 1 AND 5 < a", R"({ "$and" : [ { "a" : { "$gt" : 1 } }, { "a" : { "$gt" : 5 } } ] })"},
    {"SELECT a FROM f WHERE a + b > 5 AND a * b < 3",
     R"({ "$and" : [ { "$and" : [ { "$expr" : { "$gt" : [ { "$add" : [ "$a", "$b" ] }, 5 ] } }, { "$expr" : { "$lt" : [ { "$multiply" : [ "$a", "$b" ] }, 3 ] } } ] }, { "$expr" : { "$gt" : [ "$a", null ] } }, { "$expr" : { "$gt" : [ "$b", null ] } } ] })"},
    {"SELECT a FROM f WHERE a + c > 5 AND b = 1",
     R"({ "$and" : [ { "$expr" : { "$gt" : [ { "$add" : [ "$a", "$c" ] }, 5 ] }, "b" : 1 }, { "$expr" : { "$gt" : [ "$a", null ] } }, { "$expr" : { "$gt" : [ "$c", null ] } } ] })"},
    // An IN list and a comparison on one field stay apart.
    {"SELECT a FROM f WHERE a IN (1, 2) AND a > 0",
     R"({ "a" : { "$in" : [ 1, 2 ] }, "$and" : [ { "a" : { "$gt" : 0 } } ] })"},
    // Constants read as the field's type.
    {"SELECT a FROM f WHERE dt = '2020-01-02 03:04:05'", R"({ "dt" : { "$date" : 1577934245000 } })"},
    {"SELECT a FROM f WHERE dt > '20200102'", R"({ "dt" : { "$gt" : { "$date" : 1577923200000 } } })"},
    {"SELECT a FROM f WHERE flag = 0", R"({ "flag" : false })"},
    {"SELECT a FROM f WHERE flag = 5",
     R"({ "$and" : [ { "$expr" : { "$eq" : [ { "$cond" : [ "$flag", 1, 0 ] }, 5 ] } }, { "$expr" : { "$gt" : [ "$flag", null ] } } ] })"},
    // The engine reads NOT of a column as a comparison with 0.
    {"SELECT a FROM f WHERE NOT flag", R"({ "flag" : false })"},
    {"SELECT a FROM f WHERE dt BETWEEN CAST('2020-01-01' AS DATE) AND CAST('2020-12-31' AS DATE)",
     R"({ "dt" : { "$inBetween" : [ { "$date" : 1577836800000 }, { "$date" : 1609372800000 } ] } })"},
    {"SELECT a FROM f WHERE dt NOT BETWEEN CAST('2020-01-01' AS DATE) AND CAST('2020-12-31' AS DATE)",
     R"({ "$or" : [ { "dt" : { "$lt" : { "$date" : 1577836800000 } } }, )"
     R"({ "dt" : { "$gt" : { "$date" : 1609372800000 } } } ] })"},
    // Each member of OR beside the presence of its own columns: the date range stays a query operator.
    {"SELECT a FROM f WHERE dt BETWEEN CAST('2020-01-01' AS DATE) AND CAST('2020-12-31' AS DATE) OR a + b > 1",
     R"({ "$or" : [ { "$and" : [ { "dt" : { "$inBetween" : [ { "$date" : 1577836800000 }, { "$date" : 1609372800000 } ] } }, { "$expr" : { "$gt" : [ "$dt", null ] } } ] }, { "$and" : [ { "$expr" : { "$gt" : [ { "$add" : [ "$a", "$b" ] }, 1 ] } }, { "$expr" : { "$gt" : [ "$a", null ] } }, { "$expr" : { "$gt" : [ "$b", null ] } } ] } ] })"},
};

// The comparison is on exact text, so the order of keys counts as well as their content. A column
// against a constant becomes a query operator; arithmetic on columns needs "$expr", and then each
// column gets a "$gt" null test beside it, because null would otherwise take part in the
// comparison. As for dates, 2020-01-02 is 1577923200000 ms, and 03:04:05 adds 11045 seconds, which
// gives 1577934245000.
TEST_F(builder, writes_conditions_of_a_match_step) {
    // Each call parses anew and replaces the statement, the name map and the picker, so rows share
    // only the session. EXPECT lets the loop go on after a mismatch, and the SQL text tells which
    // row it was.
    for (const auto& c : where_cases) EXPECT_EQ(where(c.sql), c.expected) << c.sql;
}

// The number MySQL reads at the start of the text column s, 0 where there is none.
const std::string leading_number =
    R"j({ "$let" : { "vars" : { "text" : "$s" }, "in" : { "$cond" : [ { "$eq" : [ { "$ifNull" : [ "$$text", )j"
    R"j(null ] }, null ] }, null, { "$let" : { "vars" : { "found" : { "$regexFind" : { "input" : )j"
    R"j({ "$toString" : "$$text" }, "regex" : )j"
    R"j("^\\s*(?:[+](?=[0-9.]))?(-?(?:[0-9]+[.]?[0-9]*|[.][0-9]+)(?:[eE][+-]?[0-9]+)?)" } } }, "in" : )j"
    R"j({ "$cond" : [ { "$eq" : [ "$$found", null ] }, 0, { "$toDouble" : { "$arrayElemAt" : )j"
    R"j([ "$$found.captures", 0 ] } } ] } } } ] } } })j";

// CAST(s AS DECIMAL(m, d)) with 10^d `factor` and the type's largest value `limit`: |s| * 10^d
// rounded up from the double nearest to its half, clipped; NULL stays NULL.
std::string decimal_cast(const std::string& factor, const std::string& limit) {
    // The point halfway between two results, computed back in the unit of the input. For '1.005'
    // and factor 100, the product is 100.49999999999999 in doubles and plain rounding would give
    // 1.00. Here low is 100 and the half is 100.5 / 100, the same double that '1.005' reads as, so
    // the number reaches it and the result is 1.01.
    const std::string half = R"({ "$divide" : [ { "$add" : [ "$$low", 0.5 ] }, )" + factor + " ] }";
    // Takes the whole number of units from "$$scaled". From 4503599627370496, which is 2^52, a
    // double has no fraction left, so the value is used as it is; below that the floor is raised
    // by one when the number reaches the half.
    const std::string whole =
        R"({ "$cond" : [ { "$gte" : [ "$$scaled", 4503599627370496 ] }, "$$scaled", { "$let" : { "vars" : { "low" : )"
        R"({ "$floor" : "$$scaled" } }, "in" : { "$cond" : [ { "$gte" : [ { "$abs" : "$$number" }, )" +
        half + R"( ] }, { "$add" : [ "$$low", 1 ] }, "$$low" ] } } } ] })";
    // The sign is taken off before rounding and multiplied back afterwards, so halves move away
    // from zero: '-1.005' gives -1.01. The outer "$add" of 0 turns a negative zero into zero:
    // '-0.001' with factor 100 rounds to 0 units, times -1 is -0, plus 0 is 0.
    const std::string rounded =
        R"({ "$let" : { "vars" : { "number" : { "$toNumber" : )" + leading_number +
        R"( } }, "in" : { "$let" : { "vars" : { "scaled" : )"
        R"({ "$multiply" : [ { "$abs" : "$$number" }, )" +
        factor +
        R"( ] } }, "in" : { "$add" : [ { "$multiply" : [ { "$cond" : [ { "$lt" : [ "$$number", 0 ] }, -1, 1 ] }, )"
        R"({ "$divide" : [ )" +
        whole + ", " + factor + " ] } ] }, 0 ] } } } } }";
    // Clipping comes last, on the rounded value: with limit 99.99, '123.456' becomes 123.46 and
    // then 99.99, and '-123.456' becomes -99.99. The null test must come before it, because "$min"
    // and "$max" skip null and would answer with the limit instead of NULL.
    return R"({ "$let" : { "vars" : { "decimal" : )" + rounded +
           R"( }, "in" : { "$cond" : [ { "$eq" : [ "$$decimal", null ] }, null, { "$max" : [ -)" + limit +
           R"(, { "$min" : [ )" + limit + R"(, "$$decimal" ] } ] } ] } } })";
}

// Select items as a project stage writes them.
const text_case item_cases[] = {
    {"SELECT a > 1 FROM f", R"({ "$cond" : [ { "$lte" : [ "$a", null ] }, null, { "$gt" : [ "$a", 1 ] } ] })"},
    {"SELECT 10 < price FROM f",
     R"({ "$cond" : [ { "$lte" : [ "$price", null ] }, null, { "$lt" : [ 10, "$price" ] } ] })"},
    {"SELECT a IN (1, 2) FROM f",
     R"({ "$cond" : [ { "$lte" : [ "$a", null ] }, null, { "$in" : [ "$a", [ 1, 2 ] ] } ] })"},
    {"SELECT a BETWEEN 1 AND 5 FROM f",
     R"({ "$cond" : [ { "$lte" : [ "$a", null ] }, null, { "$and" : [ { "$gte" : [ "$a", 1 ] }, { "$lte" : [ "$a", 5 ] } ] } ] })"},
    {"SELECT a NOT BETWEEN 1 AND 5 FROM f",
     R"({ "$cond" : [ { "$lte" : [ "$a", null ] }, null, { "$or" : [ { "$lt" : [ "$a", 1 ] }, { "$gt" : [ "$a", 5 ] } ] } ] })"},
    {"SELECT a > 1 AND b < 2 FROM f",
     R"({ "$cond" : [ { "$and" : [ { "$gt" : [ "$a", 1 ] }, { "$lt" : [ "$b", 2 ] }, { "$gt" : [ "$a", null ] }, { "$gt" : [ "$b", null ] } ] }, true, { "$cond" : [ { "$or" : [ { "$and" : [ { "$not" : [ { "$gt" : [ "$a", 1 ] } ] }, { "$gt" : [ "$a", null ] } ] }, { "$and" : [ { "$not" : [ { "$lt" : [ "$b", 2 ] } ] }, { "$gt" : [ "$b", null ] } ] } ] }, false, null ] } ] })"},
    {"SELECT dt BETWEEN CAST('2020-01-01' AS DATE) AND CAST('2020-12-31' AS DATE) FROM f",
     R"({ "$cond" : [ { "$lte" : [ "$dt", null ] }, null, { "$and" : [ { "$gte" : [ "$dt", { "$date" : 1577836800000 } ] }, { "$lte" : [ "$dt", { "$date" : 1609372800000 } ] } ] } ] })"},
    {"SELECT -a FROM f", R"({ "$mul" : [ -1, "$a" ] })"},
    {"SELECT a + b * 2 FROM f", R"({ "$add" : [ "$a", { "$multiply" : [ "$b", 2 ] } ] })"},
    {"SELECT a - b FROM f", R"({ "$subtract" : [ "$a", "$b" ] })"},
    // A divisor that may be zero is tested first: MySQL answers NULL where the server fails.
    {"SELECT a / b FROM f", R"({ "$cond" : [ { "$eq" : [ "$b", 0 ] }, null, { "$divide" : [ "$a", "$b" ] } ] })"},
    {"SELECT a MOD b FROM f", R"({ "$cond" : [ { "$eq" : [ "$b", 0 ] }, null, { "$mod" : [ "$a", "$b" ] } ] })"},
    {"SELECT a / 2 FROM f", R"({ "$divide" : [ "$a", 2 ] })"},
    {"SELECT a MOD 2 FROM f", R"({ "$mod" : [ "$a", 2 ] })"},
    // A double rounds as rint(x * 100) / 100 on its binary value, with no negative zero.
    {"SELECT ROUND(price, 2) FROM f",
     R"({ "$add" : [ { "$divide" : [ { "$round" : [ { "$multiply" : [ "$price", 100 ] }, 0 ] }, 100 ] }, 0 ] })"},
    // The root of a negative number is NULL, where the backend's operator fails.
    {"SELECT SQRT(a) FROM f", R"({ "$cond" : [ { "$lt" : [ "$a", 0 ] }, null, { "$sqrt" : [ "$a" ] } ] })"},
    {"SELECT CONCAT(s, 'x') FROM f", R"({ "$concat" : [ "$s", "x" ] })"},
    {"SELECT UPPER(s) FROM f", null_or(R"("$s")", R"({ "$toUpper" : "$s" })")},
    {"SELECT LOWER(s) FROM f", null_or(R"("$s")", R"({ "$toLower" : "$s" })")},
    {"SELECT LENGTH(s) FROM f", R"({ "$length" : "$s" })"},
    {"SELECT TRIM(s) FROM f", R"({ "$trim" : "$s" })"},
    {"SELECT LTRIM(s) FROM f", R"({ "$ltrim" : "$s" })"},
    {"SELECT RTRIM(s) FROM f", R"({ "$rtrim" : "$s" })"},
    {"SELECT RIGHT(s, 3) FROM f",
     null_or(
         R"("$s")",
         R"({ "$substrCP" : [ "$s", { "$max" : [ 0, { "$subtract" : [ { "$strLenCP" : "$s" }, 3 ] } ] }, 2147483647 ] })")},
    {"SELECT CAST(a AS CHAR) FROM f", R"({ "$toString" : "$a" })"},
    // A 64-bit integer; a text is read as the integer it begins with (its form: the golden cases).
    {"SELECT CAST(a AS SIGNED) FROM f", R"({ "$toLong" : "$a" })"},
    {"SELECT CAST(s AS SIGNED) FROM f",
     R"({ "$let" : { "vars" : { "text" : "$s" }, "in" : { "$cond" : [ { "$eq" : [ { "$ifNull" : [ "$$text", null ] }, )"
     R"(null ] }, null, { "$let" : { "vars" : { "found" : { "$regexFind" : { "input" : { "$toString" : "$$text" }, )"
     R"j("regex" : "^\\s*[+]?(-?[0-9]+)" } } }, "in" : { "$cond" : [ { "$eq" : [ "$$found", null ] }, 0, )j"
     R"({ "$toLong" : { "$arrayElemAt" : [ "$$found.captures", 0 ] } } ] } } } ] } } })"},
    {"SELECT CAST(s AS DECIMAL(4,2)) FROM f", decimal_cast("100", "99.99")},
    {"SELECT CAST(s AS DECIMAL) FROM f", decimal_cast("1", "9999999999")},
    {"SELECT s COLLATE utf8mb4_bin FROM f", R"({ "$toString" : "$s" })"},
    {"SELECT CAST(s AS DATETIME) FROM f", R"({ "$toDateTime" : "$s" })"},
    // A date cast that is the whole output field is formatted; nested it is not.
    {"SELECT CAST(dt AS DATE) FROM f",
     R"({ "$dateToString" : { "date" : { "$toDate" : "$dt" }, "format" : "%Y-%m-%d" } })"},
    {"SELECT CAST(s AS TIME) FROM f",
     R"({ "$dateToString" : { "date" : { "$toTime" : "$s" }, "format" : "%H:%M:%S" } })"},
    {"SELECT YEAR(CAST(dt AS DATE)) FROM f", R"({ "$year" : { "$toDate" : "$dt" } })"},
    {"SELECT YEAR(dt) FROM f", R"({ "$year" : { "$toDate" : "$dt" } })"},
    {"SELECT MONTH(dt) FROM f", R"({ "$month" : { "$toDate" : "$dt" } })"},
    {"SELECT DAYOFMONTH(dt) FROM f", R"({ "$dayOfMonth" : { "$toDate" : "$dt" } })"},
    {"SELECT QUARTER(dt) FROM f", R"({ "$quarter" : { "$toDate" : "$dt" } })"},
    {"SELECT DAYOFYEAR(dt) FROM f", R"({ "$dayOfYear" : { "$toDate" : "$dt" } })"},
    {"SELECT DAYOFWEEK(dt) FROM f", R"({ "$dayOfWeek" : { "$toDate" : "$dt" } })"},
    {"SELECT HOUR(dt) FROM f", R"({ "$hour" : { "$toDateTime" : "$dt" } })"},
    {"SELECT MINUTE(dt) FROM f", R"({ "$minute" : { "$toDateTime" : "$dt" } })"},
    {"SELECT SECOND(dt) FROM f", R"({ "$second" : { "$toDateTime" : "$dt" } })"},
    {"SELECT YEAR(CAST(s AS DATETIME)) FROM f", R"({ "$year" : { "$toDateTime" : "$s" } })"},
    {"SELECT TO_DAYS(dt) FROM f", R"({ "$toDays" : "$dt" })"},
    {"SELECT DATE_ADD(dt, INTERVAL 2 DAY) FROM f",
     R"({ "$add" : [ { "$toDateTime" : "$dt" }, { "$multiply" : [ 2, 86400000 ] } ] })"},
    {"SELECT DATE_SUB(dt, INTERVAL 2 DAY) FROM f",
     R"({ "$add" : [ { "$toDateTime" : "$dt" }, { "$multiply" : [ 2, -86400000 ] } ] })"},
    {"SELECT DATE_ADD(dt, INTERVAL 5 SECOND) FROM f",
     R"({ "$add" : [ { "$toDateTime" : "$dt" }, { "$multiply" : [ 5, 1000 ] } ] })"},
    {"SELECT DATE_ADD(dt, INTERVAL 1 WEEK) FROM f",
     R"({ "$add" : [ { "$toDateTime" : "$dt" }, { "$multiply" : [ 1, 604800000 ] } ] })"},
    {"SELECT DATE_SUB(dt, INTERVAL 3 HOUR) FROM f",
     R"({ "$add" : [ { "$toDateTime" : "$dt" }, { "$multiply" : [ 3, -3600000 ] } ] })"},
    {"SELECT DATE_ADD(dt, INTERVAL 4 MINUTE) FROM f",
     R"({ "$add" : [ { "$toDateTime" : "$dt" }, { "$multiply" : [ 4, 60000 ] } ] })"},
    {"SELECT DATE_ADD(CAST(s AS DATETIME), INTERVAL 2 DAY) FROM f",
     R"({ "$add" : [ { "$toDateTime" : "$s" }, { "$multiply" : [ 2, 86400000 ] } ] })"},
    {"SELECT DATE_ADD(dt, INTERVAL 3 MONTH) FROM f", R"({ "$addMonth" : [ { "$toDateTime" : "$dt" }, 3 ] })"},
    {"SELECT DATE_SUB(dt, INTERVAL 3 MONTH) FROM f",
     R"({ "$addMonth" : [ { "$toDateTime" : "$dt" }, { "$multiply" : [ 3, -1 ] } ] })"},
    {"SELECT DATE_ADD(dt, INTERVAL 1 QUARTER) FROM f",
     R"({ "$addMonth" : [ { "$toDateTime" : "$dt" }, { "$multiply" : [ 1, 3 ] } ] })"},
    {"SELECT DATE_SUB(dt, INTERVAL 2 YEAR) FROM f",
     R"({ "$addMonth" : [ { "$toDateTime" : "$dt" }, { "$multiply" : [ 2, -12 ] } ] })"},
    {"SELECT DATE_ADD(dt, INTERVAL '1-2' YEAR_MONTH) FROM f",
     R"({ "$addMonth" : [ { "$toDateTime" : "$dt" }, { "$add" : [ { "$multiply" : [ 1, 12 ] }, 2 ] } ] })"},
    {"SELECT DATE_SUB(dt, INTERVAL '-1-2' YEAR_MONTH) FROM f",
     R"({ "$addMonth" : [ { "$toDateTime" : "$dt" }, { "$add" : [ { "$multiply" : [ 1, 12 ] }, 2 ] } ] })"},
    {"SELECT DATE_SUB(dt, INTERVAL '1-2' YEAR_MONTH) FROM f",
     R"({ "$addMonth" : [ { "$toDateTime" : "$dt" }, { "$add" : [ { "$multiply" : [ 1, -12 ] }, -2 ] } ] })"},
    {"SELECT DATE_ADD(dt, INTERVAL '1-13' YEAR_MONTH) FROM f",
     R"({ "$addMonth" : [ { "$toDateTime" : "$dt" }, { "$add" : [ { "$multiply" : [ 1, 12 ] }, 13 ] } ] })"},
    {"SELECT EXTRACT(HOUR_SECOND FROM dt) FROM f",
     R"({ "$toInt" : { "$dateToString" : { "date" : { "$toDateTime" : "$dt" }, "format" : "%H%M%S" } } })"},
    {"SELECT EXTRACT(YEAR_MONTH FROM dt) FROM f",
     R"({ "$toInt" : { "$dateToString" : { "date" : { "$toDateTime" : "$dt" }, "format" : "%Y%m" } } })"},
    {"SELECT EXTRACT(DAY_MINUTE FROM dt) FROM f",
     R"({ "$toInt" : { "$dateToString" : { "date" : { "$toDateTime" : "$dt" }, "format" : "%d%H%M" } } })"},
    {"SELECT EXTRACT(MINUTE_SECOND FROM CAST(s AS DATETIME)) FROM f",
     R"({ "$toInt" : { "$dateToString" : { "date" : { "$toDateTime" : "$s" }, "format" : "%M%S" } } })"},
    {"SELECT TIMESTAMPDIFF(MINUTE, dt, dt) FROM f", R"({ "$timestampDiff" : [ "MINUTE", "$dt", "$dt" ] })"},
    {"SELECT TIMESTAMPDIFF(MONTH, dt, dt) FROM f", R"({ "$timestampDiff" : [ "MONTH", "$dt", "$dt" ] })"},
    {"SELECT DATE_FORMAT(dt, '%Y-%m-%d') FROM f",
     R"({ "$dateToString" : { "date" : { "$toDateTime" : "$dt" }, "format" : { "$literal" : "%Y-%m-%d" } } })"},
    {"SELECT STR_TO_DATE(s, '%d/%m/%Y') FROM f", R"({ "$stringToDate" : { "format" : "%d/%m/%Y", "date" : "$s" } })"},
    {"SELECT UTC_TIMESTAMP() FROM f", R"({ "$now" : 0 })"},
    {"SELECT UTC_DATE() FROM f", R"({ "$currentDateString" : 0 })"},
    {"SELECT UTC_TIME() FROM f", R"({ "$currentTimeString" : 0 })"},
    {"SELECT NOT flag FROM f",
     R"({ "$cond" : [ { "$lte" : [ "$flag", null ] }, null, { "$in" : [ "$flag", [ 0, false ] ] } ] })"},
    {"SELECT a IS NULL FROM f", R"({ "$lte" : [ "$a", null ] })"},
    {"SELECT a IS NOT NULL FROM f", R"({ "$gt" : [ "$a", null ] })"},
};

// In a select item NULL must come out as NULL, so tests are wrapped in a "$cond" that looks for
// null first. AND has three outcomes. With a = 5 and b NULL, "$lt" holds for null, but the
// presence test of b fails, and neither side is false with its column present, so the result is
// null. With a = 0 and b NULL, the first side is false with a present, so the result is false.
TEST_F(builder, writes_select_items_in_aggregation_form) {
    // item() builds only the first select item, at the project step unless told otherwise. That
    // step matters for the date and time casts, which are formatted as text there.
    for (const auto& c : item_cases) EXPECT_EQ(item(c.sql), c.expected) << c.sql;
}

// These expectations cannot stand in the table above, because the offset is read from the machine
// when the test runs. The UTC functions carry the number 0 in the same place.
TEST_F(builder, writes_the_current_time_with_the_zone_offset) {
    // The quotes belong to the expected text: the offset is written as a string, not as a number.
    const std::string zone = "\"" + utils::tz() + "\"";
    EXPECT_EQ(item("SELECT NOW() FROM f"), "{ \"$now\" : " + zone + " }");
    EXPECT_EQ(item("SELECT CURDATE() FROM f"), "{ \"$currentDateString\" : " + zone + " }");
    EXPECT_EQ(item("SELECT CURTIME() FROM f"), "{ \"$currentTimeString\" : " + zone + " }");
}

// The table above shows these same casts inside "$dateToString" at the project step. At the sort
// and group_mix steps the cast stands bare, so the formatting depends on the step as well as on
// the cast being the whole item.
TEST_F(builder, casts_in_other_steps_are_not_formatted) {
    EXPECT_EQ(item("SELECT CAST(dt AS DATE) FROM f", step::sort), R"({ "$toDate" : "$dt" })");
    EXPECT_EQ(item("SELECT CAST(s AS TIME) FROM f", step::group_mix), R"({ "$toTime" : "$s" })");
}

// The stage keeps a flag and a nesting level in its own fields while it builds an expression. Both
// must be back at false and 0 when build_expr() returns, or the next expression built by the same
// stage would start as if it were inside the last one.
TEST_F(builder, leaves_its_context_clean_after_each_build) {
    const query::tree& t = parse("SELECT a + b FROM f WHERE a + b > 5 AND price >= 10");
    // One stage serves both filters on purpose: the first needs nested aggregation operators, the
    // second is a plain comparison, so a leftover of one build would reach the other.
    bare_stage st(step::early_match, t, *pick, names);
    for (const auto& f : t._filters) {
        bsoncxx::builder::basic::document doc;
        st.build_expr(doc, *f.expression());
        // Checked after each build and not once after the loop, so that a later build cannot hide
        // what an earlier one left behind.
        EXPECT_FALSE(st.projection_expr());
        EXPECT_EQ(st.build_expr_level(), 0);
    }
}

// Integer widths the printed text does not show.
TEST_F(builder, writes_millisecond_factors_and_negation_as_64_bit) {
    // The document is kept in a variable because views and elements only point into its buffer;
    // reading through a temporary would leave them dangling.
    auto doc = item_document("SELECT DATE_ADD(dt, INTERVAL 2 DAY) FROM f");
    // The path follows { "$add" : [ date, { "$multiply" : [ 2, factor ] } ] }. Text picks a field
    // by its key, an unsigned index picks an array member by position, so [1u] is the second
    // member both times.
    auto factor = doc.view()["$add"][1u]["$multiply"][1u];
    // Milliseconds soon outgrow 32 bits: 25 days are 25 * 86400000 = 2160000000, while a 32-bit
    // integer ends at 2147483647.
    EXPECT_EQ(factor.type(), bsoncxx::type::k_int64);
    EXPECT_EQ(factor.get_int64().value, 86400000);

    // Assigning a new document frees the buffer that the old element points into, so factor must
    // be read again before its next use.
    doc = item_document("SELECT DATE_SUB(dt, INTERVAL 1 SECOND) FROM f");
    factor = doc.view()["$add"][1u]["$multiply"][1u];
    EXPECT_EQ(factor.type(), bsoncxx::type::k_int64);
    // DATE_SUB keeps the amount as written and puts the sign into the factor: one second is 1 *
    // -1000.
    EXPECT_EQ(factor.get_int64().value, -1000);

    // Negation is written as a product with -1, and here the constant is the first member of the
    // array, not the second.
    doc = item_document("SELECT -a FROM f");
    EXPECT_EQ(doc.view()["$mul"][0u].type(), bsoncxx::type::k_int64);
    EXPECT_EQ(doc.view()["$mul"][0u].get_int64().value, -1);
}

// The counterpart of the test above: month factors, year and month parts, the text length limit,
// the UTC offset and the 0 of a NOT test all stay 32-bit. The JSON text is the same for both
// widths, so the type of each element is read directly.
TEST_F(builder, writes_its_own_small_numbers_as_32_bit) {
    auto doc = item_document("SELECT DATE_SUB(dt, INTERVAL 2 YEAR) FROM f");
    // Two years back are 2 * -12 = -24 months; the number checked is the -12.
    EXPECT_EQ(doc.view()["$addMonth"][1u]["$multiply"][1u].type(), bsoncxx::type::k_int32);
    doc = item_document("SELECT DATE_ADD(dt, INTERVAL '1-2' YEAR_MONTH) FROM f");
    // '1-2' is split into 1 year and 2 months and written as 1 * 12 + 2, which is 14 months. The
    // split makes three numbers, the 1, the 12 and the 2, and each has its own check.
    EXPECT_EQ(doc.view()["$addMonth"][1u]["$add"][0u]["$multiply"][0u].type(), bsoncxx::type::k_int32);
    EXPECT_EQ(doc.view()["$addMonth"][1u]["$add"][0u]["$multiply"][1u].type(), bsoncxx::type::k_int32);
    EXPECT_EQ(doc.view()["$addMonth"][1u]["$add"][1u].type(), bsoncxx::type::k_int32);
    doc = item_document("SELECT RIGHT(s, 3) FROM f");
    // Member 2 of "$cond" is the value for an argument that is not null. Inside it, member 2 of
    // "$substrCP" is the length 2147483647, the largest 32-bit integer, which takes everything
    // from the start position to the end of the text.
    EXPECT_EQ(doc.view()["$cond"][2u]["$substrCP"][2u].type(), bsoncxx::type::k_int32);
    doc = item_document("SELECT UTC_TIMESTAMP() FROM f");
    EXPECT_EQ(doc.view()["$now"].type(), bsoncxx::type::k_int32);
    doc = item_document("SELECT NOT flag FROM f");
    // Member 2 of "$cond" is the "$in" test, whose second member is the list [ 0, false ]; the
    // element checked is the 0.
    EXPECT_EQ(doc.view()["$cond"][2u]["$in"][1u][0u].type(), bsoncxx::type::k_int32);
}

// A statement and the whole error line expected for it, code and wording included, so a changed
// message fails the test too.
struct refusal_case {
    std::string sql;
    std::string line;
};

// Statements the builder refuses, with the line the translator prints.
const refusal_case refusals[] = {
    {"SELECT ROW_NUMBER() OVER (ORDER BY a) FROM f", "ERROR 1235 (TLX15): Window function cannot be built directly"},
    {"SELECT DATE_ADD(dt, INTERVAL '1' YEAR_MONTH) FROM f",
     "ERROR 1235 (TLX15): Interval format not supported yet in TarnelSQL"},
    {"SELECT DATE_ADD(dt, INTERVAL '1-2-3' YEAR_MONTH) FROM f",
     "ERROR 1235 (TLX15): Interval format not supported yet in TarnelSQL"},
    {"SELECT DATE_ADD(dt, INTERVAL '+1-2' YEAR_MONTH) FROM f",
     "ERROR 1235 (TLX15): Interval format not supported yet in TarnelSQL"},
    {"SELECT DATE_FORMAT(dt, s) FROM f",
     "ERROR 1235 (TLX15): DATE_FORMAT with a format that is not a constant not supported yet in TarnelSQL"},
    // Names that would read as operators or system variables.
    {"SELECT `$where` + 1 FROM f",
     "ERROR 1235 (TLX15): Name '$where' beginning with '$' not supported yet in TarnelSQL"},
};

// error_line() turns the exception into the printed line. A statement that builds after all gives
// "no error", which matches no row, so a lost refusal shows up as a failure.
TEST_F(builder, refuses_with_the_statement_error) {
    for (const auto& c : refusals) {
        EXPECT_EQ(error_line([&] { item(c.sql); }), c.line) << c.sql;
    }
    // The rows above go through a select item. A WHERE condition writes the name as a document key
    // instead of a field path, so the refusal is checked on that path as well.
    EXPECT_EQ(error_line([&] { where("SELECT a FROM f WHERE `$where` = 'x'"); }),
              "ERROR 1235 (TLX15): Name '$where' beginning with '$' not supported yet in TarnelSQL");
}

TEST_F(builder, unknown_functions_are_not_implemented) {
    // An unknown function has its own code, TLX03, where the refusals above have TLX15.
    const std::string line = error_line([&] { item("SELECT SOUNDEX(s) FROM f"); });
    // rfind() with position 0 returns 0 only if the line begins with the text. The rest of the
    // line is left open and printed when the check fails.
    EXPECT_EQ(line.rfind("ERROR 1235 (TLX03): Expression '", 0), 0u) << line;
}

// Conditions on fields of one element of an array of subdocuments.
TEST_F(builder, matches_conditions_on_one_array_element_together) {
    // Both array conditions must hold for the same element. With items of qty 6, price 20 and qty
    // 1, price 5, each condition taken alone finds an element, yet no single element meets both.
    // Only "$elemMatch" tells the two cases apart.
    const query::tree& t = parse("SELECT id FROM o WHERE `items.qty` > 5 AND `items.price` < 10 AND total > 3");
    query::expr::exprs conditions;
    for (const auto& f : t._filters) conditions.push_back(f.expression());
    bare_stage st(step::early_match, t, *pick, names);
    // The call also changes its argument: conditions that go into a group are taken out of the
    // list. Three go in, the two on items form a group, and total > 3 is left, hence the size of 1
    // below.
    const auto groups = st.get_elem_match(conditions, step::early_match);
    // ASSERT and not EXPECT, because the lines below dereference begin(), which is undefined on an
    // empty map.
    ASSERT_EQ(groups.size(), 1u);
    ASSERT_EQ(groups.begin()->first, "items");
    EXPECT_EQ(conditions.size(), 1u);
    bsoncxx::builder::basic::document doc;
    // The last argument is the prefix to drop from field names. Inside "$elemMatch" paths start at
    // the element, so the key is "qty" and not "items.qty".
    st.append_elem_match_inner(doc, groups.begin()->second, "items.");
    EXPECT_EQ(one_line(doc.view()), R"({ "qty" : { "$gt" : 5 }, "price" : { "$lt" : 10 } })");

    // One condition on the array needs no "$elemMatch".
    const query::tree& single = parse("SELECT id FROM o WHERE `items.qty` > 5 AND total > 3");
    // The list still holds total > 3 from the first statement, which would spoil the count of 2
    // below.
    conditions.clear();
    for (const auto& f : single._filters) conditions.push_back(f.expression());
    // parse() has replaced the statement and the picker that the first stage was made with, so a
    // new stage is needed, and the first tree and stage must not be used from here on.
    bare_stage other(step::early_match, single, *pick, names);
    EXPECT_TRUE(other.get_elem_match(conditions, step::early_match).empty());
    // Nothing was grouped, so nothing may be taken out: both conditions stay for the caller to
    // write in the ordinary way.
    EXPECT_EQ(conditions.size(), 2u);
}

// Both conditions fall on one field of the element, so writing them side by side would give the
// key "qty" twice, which has no dependable meaning in a query document.
TEST_F(builder, never_writes_a_key_twice_inside_elem_match) {
    const query::tree& t = parse("SELECT id FROM o WHERE `items.qty` > 5 AND `items.qty` < 10");
    query::expr::exprs conditions;
    for (const auto& f : t._filters) conditions.push_back(f.expression());
    bare_stage st(step::early_match, t, *pick, names);
    const auto groups = st.get_elem_match(conditions, step::early_match);
    ASSERT_EQ(groups.size(), 1u);
    bsoncxx::builder::basic::document doc;
    st.append_elem_match_inner(doc, groups.begin()->second, "items.");
    // The ranges stay separate members of "$and". Outside an array, a > 1 AND a < 5 is merged into
    // one operator document on the field; here it is not.
    EXPECT_EQ(one_line(doc.view()), R"({ "$and" : [ { "qty" : { "$gt" : 5 } }, { "qty" : { "$lt" : 10 } } ] })");
}

TEST_F(builder, refuses_an_elem_match_member_that_is_no_query_operator) {
    // The first condition compares two fields of the element with each other. That takes an
    // aggregation expression, and "$expr" is not allowed inside "$elemMatch".
    const query::tree& t = parse("SELECT id FROM o WHERE `items.qty` > `items.price` AND `items.qty` > 1");
    query::expr::exprs conditions;
    for (const auto& f : t._filters) conditions.push_back(f.expression());
    bare_stage st(step::early_match, t, *pick, names);
    const auto groups = st.get_elem_match(conditions, step::early_match);
    // Grouping still succeeds for this statement, as it goes by the array the fields belong to.
    // The refusal comes only when the group is written.
    ASSERT_EQ(groups.size(), 1u);
    bsoncxx::builder::basic::document doc;
    // Only the writing runs inside error_line(), so an exception from parsing or grouping cannot
    // pass for the expected refusal.
    EXPECT_EQ(error_line([&] { st.append_elem_match_inner(doc, groups.begin()->second, "items."); }),
              "ERROR 1235 (TLX15): A condition on the elements of the array 'items' that is not a query operator "
              "on one of their fields not supported yet in TarnelSQL");
}

// Each row adds one thing to a plain "column IN (SELECT column FROM table)". The wording also
// fixes which check answers: MAX(x) is no column either, yet it must be reported as an aggregate.
// In the last row the subquery uses f.b of the outer table, so it cannot be described by its own
// table alone.
const refusal_case subquery_refusals[] = {
    {"SELECT a FROM f WHERE a IN (SELECT x FROM d GROUP BY x)",
     "ERROR 1235 (TLX15): GROUP BY in an IN subquery not supported yet in TarnelSQL"},
    {"SELECT a FROM f WHERE a IN (SELECT d.x FROM d JOIN e ON d.e_id = e.id)",
     "ERROR 1235 (TLX15): Join in an IN subquery not supported yet in TarnelSQL"},
    {"SELECT a FROM f WHERE a IN (SELECT MAX(x) FROM d)",
     "ERROR 1235 (TLX15): Aggregate in an IN subquery not supported yet in TarnelSQL"},
    {"SELECT a FROM f WHERE a IN (SELECT DISTINCT x FROM d)",
     "ERROR 1235 (TLX15): DISTINCT in an IN subquery not supported yet in TarnelSQL"},
    {"SELECT a FROM f WHERE a IN (SELECT x + 1 FROM d)",
     "ERROR 1235 (TLX15): IN subquery whose select item is not a column not supported yet in TarnelSQL"},
    {"SELECT a FROM f WHERE a IN (SELECT x FROM d WHERE x > 0 HAVING x > 2)",
     "ERROR 1235 (TLX15): HAVING in an IN subquery not supported yet in TarnelSQL"},
    {"SELECT a FROM f WHERE a IN (SELECT x FROM d WHERE d.id = f.b)",
     "ERROR 1235 (TLX15): Condition of an IN subquery that is not a plain condition on its own table "
     "not supported yet in TarnelSQL"},
};

// These go through where(), since the subqueries stand in the WHERE clause, and as above a
// statement that is accepted gives "no error" and fails.
TEST_F(builder, refuses_in_subqueries_the_description_cannot_carry) {
    for (const auto& c : subquery_refusals) {
        EXPECT_EQ(error_line([&] { where(c.sql); }), c.line) << c.sql;
    }
}

// The subquery is not run here: a description beginning with "$ns" stands where the list of values
// would be. Only the beginning and the end of the text are compared, so the inner part of the
// description can change without touching this test.
TEST_F(builder, describes_an_in_subquery) {
    const std::string in = where("SELECT a FROM f WHERE a IN (SELECT x FROM d WHERE id = 1)");
    EXPECT_EQ(in.rfind(R"({ "a" : { "$in" : { "$ns" : )", 0), 0u) << in;
    // The "$ne" beside "$in" keeps out rows where a is null, even if the subquery yields a null.
    EXPECT_NE(in.find(R"(}, "$ne" : null } })"), std::string::npos) << in;
    // NOT IN is false only where no value is NULL: no query operator says so.
    const std::string not_in = where("SELECT a FROM f WHERE a NOT IN (SELECT x FROM d WHERE id = 1)");
    // In SQL 3 NOT IN (1, NULL) is NULL and not true, so the values themselves must be looked at.
    // "$let" binds them once under the name "values" for the expression that follows, and "$expr"
    // makes that expression usable in a match.
    EXPECT_EQ(not_in.rfind(R"({ "$expr" : { "$let" : { "vars" : { "values" : { "$query" : { "$ns" : )", 0), 0u)
        << not_in;
    // As a select item even the positive IN takes the "$let" form, since it must be able to answer
    // NULL. There is no "$expr" around it, because a select item is already an aggregation
    // expression.
    const std::string aggregation = item("SELECT a IN (SELECT x FROM d) FROM f");
    EXPECT_EQ(aggregation.rfind(R"({ "$let" : { "vars" : { "values" : { "$query" : { "$ns" : )", 0), 0u) << aggregation;
}

}  // namespace
}  // namespace tarnelsql::builder_test

// Expressions built from SQL text through the real engine, one row per case: a difference in
// how the engine hands over its items shows up as a failing row.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "../common/test_session.h"
#include "exception.h"
#include "query/expr.h"
#include "query/query.h"

namespace tarnelsql::query {
namespace {

using kind = expr::type;
using bt = bsoncxx::type;

// Turns the constant an expression folds to into one "type:value" string, so a table row checks
// the BSON type and the value with a single comparison. The literal 1 gives "int64:1" and would
// fail a row that expects "int32:1".
std::string constant_text(const expr& e) {
    auto v = e.bson();
    // No constant at all is reported as "none", which is a different outcome from the "null"
    // below: a column such as amount gives "none", while the SQL literal NULL has a constant whose
    // BSON type is null.
    if (!v) return "none";
    switch (v->type()) {
        case bt::k_int64: return "int64:" + std::to_string(v->get_int64().value);
        case bt::k_int32: return "int32:" + std::to_string(v->get_int32().value);
        case bt::k_double: {
            std::ostringstream os;
            // Seventeen significant digits are enough to tell two different doubles apart, where
            // std::to_string would cut the value to six decimals. The default float format still
            // drops trailing zeros, so 1.5 prints as "1.5", and 18446744073709551615, rounded to
            // the nearest double, prints as 1.8446744073709552e+19.
            os.precision(17);
            os << "double:" << v->get_double().value;
            return os.str();
        }
        case bt::k_utf8: return "utf8:" + std::string(v->get_utf8().value);
        case bt::k_bool: return v->get_bool().value ? "bool:true" : "bool:false";
        case bt::k_null: return "null";
        // BSON dates count milliseconds since the epoch. 2020-01-31 is 1580428800000; adding
        // 10:00:01, which is 36001 seconds, gives the 1580464801000 that the DATETIME cast row
        // expects.
        case bt::k_date: return "date:" + std::to_string(v->get_date().to_int64());
        // No row expects "other", so a constant of a BSON type not listed above fails its row and
        // does not pass unnoticed.
        default: return "other";
    }
}

// Fixture shared by the tests below. Googletest builds a new fixture object for each test, so a
// session is not carried from one test to the next, but the rows of a table test run one after
// another on the same session.
class expressions : public ::testing::Test {
protected:
    // TEST_DATA_DIR has to be a macro that expands to a string literal, because it is joined to
    // the path by literal concatenation. Queries are built on this session as locals of the test
    // bodies, so they are destroyed before it is.
    test_session s{TEST_DATA_DIR "/golden/schema.json"};

    // The first select-list expression of the statement's first SELECT.
    expr::const_pointer first_item(const query& q) const {
        const tree& t = q.get_tree().master();
        // Calling front() on an empty vector is undefined, so an empty select list gives a null
        // pointer. The caller has to check for it before dereferencing.
        if (t._select_list.empty()) return {};
        return t._select_list.front().expression;
    }
};

// One row of the table: an SQL expression and what the engine's item for it must turn into. Rows
// are initialised by position, so a new or moved member means changing each row; two neighbouring
// strings swapped by mistake would still compile.
struct expr_case {
    std::string expression;  // selected FROM sales
    kind type;
    // Expected from both build_name(false) and canonical_name(). Dots in a column name stay here,
    // as in payment.method, but dots inside a literal are already replaced: 1.5 is 1__500000 and
    // 'a.b' is 'a__b'.
    std::string plain;
    // Expected from repr(), where the dots of column names are replaced too: payment.method
    // becomes payment__method. For names without a dot it equals the plain form.
    std::string escaped;
    // The static result type, which need not match the type of the constant: CAST('2020-01-31' AS
    // DATE) has result type utf8 but folds to a date. Expressions of kind FUNC_UNKNOWN have
    // k_undefined here.
    bt result;
    // Expected text from constant_text(), so "none" stands for an expression that does not fold to
    // a constant.
    std::string constant;
};

// Names alone do not identify an expression: BETWEEN and NOT BETWEEN both print as
// between(quantity,1,2), and only the kind differs. In date_add_interval the last argument is the
// direction, so DATE_SUB of 2 days prints (date,2,-1), while adding -2 days prints (date,-2,1).
// Backslashes pass through two levels of escaping: four in the C++ source are two in the SQL text
// and one in the parsed string.
const expr_case cases[] = {
    // literals
    {"1", kind::INT, "1", "1", bt::k_int64, "int64:1"},
    {"-5", kind::INT, "-5", "-5", bt::k_int64, "int64:-5"},
    {"1.5", kind::DOUBLE, "1__500000", "1__500000", bt::k_double, "double:1.5"},
    {"1.5e0", kind::DOUBLE, "1__500000", "1__500000", bt::k_double, "double:1.5"},
    {"'a.b'", kind::STRING, "'a__b'", "'a__b'", bt::k_utf8, "utf8:a.b"},
    {"TRUE", kind::BOOL, "TRUE", "TRUE", bt::k_bool, "bool:true"},
    {"FALSE", kind::BOOL, "FALSE", "FALSE", bt::k_bool, "bool:false"},
    {"NULL", kind::NNULL, "NULL", "NULL", bt::k_null, "null"},
    {"X'41'", kind::FUNC_UNKNOWN, "unimplemented", "unimplemented", bt::k_undefined, "none"},
    // beyond the signed range: a double, not a negative integer
    {"18446744073709551615", kind::DOUBLE, "18446744073709551616__000000", "18446744073709551616__000000", bt::k_double,
     "double:1.8446744073709552e+19"},
    // columns
    {"amount", kind::FIELD, "amount", "amount", bt::k_double, "none"},
    {"sales.quantity", kind::FIELD, "quantity", "quantity", bt::k_int32, "none"},
    {"`payment.method`", kind::FIELD, "payment.method", "payment__method", bt::k_utf8, "none"},
    {"nothere", kind::FIELD, "nothere", "nothere", bt::k_utf8, "none"},
    // arithmetic
    {"amount + 1", kind::OP_ADD, "+(amount,1)", "+(amount,1)", bt::k_double, "none"},
    {"(quantity + 1) - 2", kind::OP_SUB, "-(+(quantity,1),2)", "-(+(quantity,1),2)", bt::k_double, "none"},
    {"amount * 2", kind::OP_MUL, "*(amount,2)", "*(amount,2)", bt::k_double, "none"},
    {"amount / 2", kind::OP_DIV, "/(amount,2)", "/(amount,2)", bt::k_double, "none"},
    {"amount % 2", kind::OP_MOD, "%(amount,2)", "%(amount,2)", bt::k_double, "none"},
    {"MOD(amount, 2)", kind::OP_MOD, "%(amount,2)", "%(amount,2)", bt::k_double, "none"},
    {"-amount", kind::FUNC_NEG, "-(amount)", "-(amount)", bt::k_double, "none"},
    {"-(@maxTimeMS)", kind::FUNC_NEG, "-(100000)", "-(100000)", bt::k_double, "int64:-100000"},
    {"ROUND(amount, 2)", kind::FUNC_ROUND, "round(amount,2)", "round(amount,2)", bt::k_double, "none"},
    {"TRUNCATE(amount, 1)", kind::FUNC_TRUNCATE, "truncate(amount,1)", "truncate(amount,1)", bt::k_double, "none"},
    {"SQRT(16)", kind::FUNC_SQRT, "sqrt(16)", "sqrt(16)", bt::k_double, "double:4"},
    {"SQRT(amount)", kind::FUNC_SQRT, "sqrt(amount)", "sqrt(amount)", bt::k_double, "none"},
    // comparisons and predicates
    {"quantity = 1", kind::FUNC_EQ, "eq(quantity,1)", "eq(quantity,1)", bt::k_bool, "none"},
    {"1 = quantity", kind::FUNC_EQ, "eq(1,quantity)", "eq(1,quantity)", bt::k_bool, "none"},
    {"quantity <=> 1", kind::FUNC_EQ, "eq(quantity,1)", "eq(quantity,1)", bt::k_bool, "none"},
    {"quantity <> 1", kind::FUNC_NE, "ne(quantity,1)", "ne(quantity,1)", bt::k_bool, "none"},
    {"quantity >= 1", kind::FUNC_GE, "gte(quantity,1)", "gte(quantity,1)", bt::k_bool, "none"},
    {"quantity > 1", kind::FUNC_GT, "gt(quantity,1)", "gt(quantity,1)", bt::k_bool, "none"},
    {"quantity <= 1", kind::FUNC_LE, "lte(quantity,1)", "lte(quantity,1)", bt::k_bool, "none"},
    {"quantity < 1", kind::FUNC_LT, "lt(quantity,1)", "lt(quantity,1)", bt::k_bool, "none"},
    {"`payment.method` LIKE 'x%'", kind::FUNC_LIKE, "LIKE(payment.method,'x%')", "LIKE(payment__method,'x%')",
     bt::k_bool, "none"},
    {"amount NOT LIKE 'x%'", kind::FUNC_NOT_LIKE, "NOT LIKE(amount,'x%')", "NOT LIKE(amount,'x%')", bt::k_bool, "none"},
    {"amount LIKE 'x\\\\%' ESCAPE '\\\\'", kind::FUNC_LIKE, "LIKE(amount,'x\\%')", "LIKE(amount,'x\\%')", bt::k_bool,
     "none"},
    {"quantity BETWEEN 1 AND 2", kind::FUNC_BETWEEN, "between(quantity,1,2)", "between(quantity,1,2)", bt::k_bool,
     "none"},
    {"quantity NOT BETWEEN 1 AND 2", kind::FUNC_NOT_BETWEEN, "between(quantity,1,2)", "between(quantity,1,2)",
     bt::k_bool, "none"},
    {"quantity IN (1, 2)", kind::FUNC_IN, " IN (quantity,1,2)", " IN (quantity,1,2)", bt::k_bool, "none"},
    {"quantity NOT IN (1, 2)", kind::FUNC_NIN, " IN (quantity,1,2)", " IN (quantity,1,2)", bt::k_bool, "none"},
    {"amount IS NULL", kind::FUNC_EQ, "eq(amount,NULL)", "eq(amount,NULL)", bt::k_bool, "none"},
    {"amount IS NOT NULL", kind::FUNC_NE, "ne(amount,NULL)", "ne(amount,NULL)", bt::k_bool, "none"},
    {"quantity IS TRUE", kind::ISTRUE, "istrue(quantity)", "istrue(quantity)", bt::k_bool, "none"},
    {"quantity IS NOT TRUE", kind::ISNOTTRUE, "isnottrue(quantity)", "isnottrue(quantity)", bt::k_bool, "none"},
    {"quantity IS FALSE", kind::ISFALSE, "isfalse(quantity)", "isfalse(quantity)", bt::k_bool, "none"},
    {"quantity IS NOT FALSE", kind::ISNOTFALSE, "isnotfalse(quantity)", "isnotfalse(quantity)", bt::k_bool, "none"},
    {"quantity = 1 OR amount > 3", kind::COND_OR, "or(eq(quantity,1),gt(amount,3))", "or(eq(quantity,1),gt(amount,3))",
     bt::k_bool, "none"},
    {"quantity = 1 AND amount > 3 AND id < 2", kind::COND_AND, "and(eq(quantity,1),gt(amount,3),lt(id,2))",
     "and(eq(quantity,1),gt(amount,3),lt(id,2))", bt::k_bool, "none"},
    // XOR is spelled out as (a AND NOT b) OR (NOT a AND b).
    {"quantity = 1 XOR amount > 3", kind::COND_OR,
     "or(and(eq(quantity,1),lte(amount,3)),and(ne(quantity,1),gt(amount,3)))",
     "or(and(eq(quantity,1),lte(amount,3)),and(ne(quantity,1),gt(amount,3)))", bt::k_bool, "none"},
    // casts
    {"CAST(amount AS CHAR)", kind::CAST_CHAR, "cast_as_char(amount)", "cast_as_char(amount)", bt::k_utf8, "none"},
    {"CAST('2020-01-31' AS DATE)", kind::CAST_DATE, "cast_as_date('2020-01-31')", "cast_as_date('2020-01-31')",
     bt::k_utf8, "date:1580428800000"},
    {"CAST('2020-01-31 10:00:01' AS DATETIME)", kind::CAST_DATETIME, "cast_as_datetime('2020-01-31 10:00:01')",
     "cast_as_datetime('2020-01-31 10:00:01')", bt::k_utf8, "date:1580464801000"},
    // A text MySQL reads no date in casts to NULL.
    {"CAST('nonsense' AS DATE)", kind::NNULL, "CAST('nonsense' AS DATE)", "CAST('nonsense' AS DATE)", bt::k_null,
     "null"},
    {"CAST(5 AS DATE)", kind::CAST_DATE, "cast_as_date(5)", "cast_as_date(5)", bt::k_utf8, "none"},
    {"CAST(date AS DATE)", kind::CAST_DATE, "cast_as_date(date)", "cast_as_date(date)", bt::k_utf8, "none"},
    // The scale is kept as a rounding of the number (MySQL's DECIMAL(10,2) keeps two decimals).
    {"CAST(amount AS DECIMAL(10,2))", kind::FUNC_ROUND, "round(decimal_typecast(amount),2)",
     "round(decimal_typecast(amount),2)", bt::k_double, "none"},
    {"CAST(amount AS CHAR(3))", kind::STR_SUBSTR, "substr(cast_as_char(amount),1,3)",
     "substr(cast_as_char(amount),1,3)", bt::k_utf8, "none"},
    {"CAST(amount AS SIGNED)", kind::CAST_SIGNED, "cast_as_signed(amount)", "cast_as_signed(amount)", bt::k_double,
     "none"},
    {"CAST(date AS TIME)", kind::CAST_TIME, "cast_as_time(date)", "cast_as_time(date)", bt::k_utf8, "none"},
    {"`payment.method` COLLATE utf8mb4_bin", kind::FUNC_COLLATE, "collate(payment.method)", "collate(payment__method)",
     bt::k_utf8, "none"},
    // dates
    {"DAYOFMONTH(date)", kind::DT_DAYOFMONTH, "dayOfMonth(date)", "dayOfMonth(date)", bt::k_double, "none"},
    {"MONTH(date)", kind::DT_MONTH, "month(date)", "month(date)", bt::k_double, "none"},
    {"QUARTER(date)", kind::DT_QUARTER, "quarter(date)", "quarter(date)", bt::k_double, "none"},
    {"YEAR(date)", kind::DT_YEAR, "year(date)", "year(date)", bt::k_double, "none"},
    {"DAYOFYEAR(date)", kind::DT_DAYOFYEAR, "dayOfYear(date)", "dayOfYear(date)", bt::k_double, "none"},
    {"DAYOFWEEK(date)", kind::DT_DAYOFWEEK, "dayOfWeek(date)", "dayOfWeek(date)", bt::k_double, "none"},
    {"WEEK(date)", kind::DT_WEEK, "week(date)", "week(date)", bt::k_double, "none"},
    {"HOUR(date)", kind::DT_HOUR, "hour(date)", "hour(date)", bt::k_double, "none"},
    {"MINUTE(date)", kind::DT_MINUTE, "minute(date)", "minute(date)", bt::k_double, "none"},
    {"SECOND(date)", kind::DT_SECOND, "second(date)", "second(date)", bt::k_double, "none"},
    {"DATE_FORMAT(date, '%Y')", kind::DT_DATEFORMAT, "date_format(date,'%Y')", "date_format(date,'%Y')", bt::k_utf8,
     "none"},
    {"EXTRACT(DAY FROM date)", kind::DT_DAYOFMONTH, "dayOfMonth(date)", "dayOfMonth(date)", bt::k_double, "none"},
    {"EXTRACT(YEAR_MONTH FROM date)", kind::DT_YEAR_MONTH, "extract(date)", "extract(date)", bt::k_double, "none"},
    {"EXTRACT(DAY_MINUTE FROM date)", kind::DT_DAY_MINUTE, "extract(date)", "extract(date)", bt::k_double, "none"},
    {"STR_TO_DATE('2020', '%Y')", kind::DT_STR_TO_DATE, "str_to_date('2020','%Y')", "str_to_date('2020','%Y')",
     bt::k_utf8, "none"},
    {"CURDATE()", kind::DT_CURDATE, "curdate", "curdate", bt::k_utf8, "none"},
    {"CURTIME()", kind::DT_CURTIME, "curtime", "curtime", bt::k_utf8, "none"},
    {"NOW()", kind::DT_NOW, "now", "now", bt::k_utf8, "none"},
    {"UTC_DATE()", kind::DT_UTC_DATE, "utc_date", "utc_date", bt::k_utf8, "none"},
    {"UTC_TIME()", kind::DT_UTC_TIME, "utc_time", "utc_time", bt::k_utf8, "none"},
    {"UTC_TIMESTAMP()", kind::DT_UTC_TIMESTAMP, "utc_timestamp", "utc_timestamp", bt::k_utf8, "none"},
    {"DATE_ADD(date, INTERVAL 1 YEAR_MONTH)", kind::DT_ADD_YEAR_MONTH, "date_add_interval(date,1,1)",
     "date_add_interval(date,1,1)", bt::k_date, "none"},
    {"DATE_ADD(date, INTERVAL -2 DAY)", kind::DT_ADD_DAY, "date_add_interval(date,-2,1)",
     "date_add_interval(date,-2,1)", bt::k_date, "none"},
    {"DATE_SUB(date, INTERVAL 2 DAY)", kind::DT_ADD_DAY, "date_add_interval(date,2,-1)", "date_add_interval(date,2,-1)",
     bt::k_date, "none"},
    {"date - INTERVAL 3 HOUR", kind::DT_ADD_HOUR, "date_add_interval(date,3,-1)", "date_add_interval(date,3,-1)",
     bt::k_date, "none"},
    {"date + INTERVAL 1 SECOND", kind::DT_ADD_SECOND, "date_add_interval(date,1,1)", "date_add_interval(date,1,1)",
     bt::k_date, "none"},
    {"TO_DAYS(date)", kind::DT_TO_DAYS, "to_days(date)", "to_days(date)", bt::k_int64, "none"},
    {"TIMEDIFF(date, date)", kind::DT_TIME_DIFF, "timediff(date,date)", "timediff(date,date)", bt::k_utf8, "none"},
    {"TIMESTAMPDIFF(MONTH, date, date)", kind::DT_TIMESTAMP_DIFF_MONTH, "timestampdiff(date,date)",
     "timestampdiff(date,date)", bt::k_double, "none"},
    {"TIMESTAMPDIFF(SECOND, date, date)", kind::DT_TIMESTAMP_DIFF_SECOND, "timestampdiff(date,date)",
     "timestampdiff(date,date)", bt::k_double, "none"},
    // strings
    {"CONCAT(`payment.method`, 'x')", kind::STR_CONCAT, "concat(payment.method,'x')", "concat(payment__method,'x')",
     bt::k_utf8, "none"},
    {"UPPER(`payment.method`)", kind::STR_UPPER, "ucase(payment.method)", "ucase(payment__method)", bt::k_utf8, "none"},
    {"LOWER(`payment.method`)", kind::STR_LOWER, "lcase(payment.method)", "lcase(payment__method)", bt::k_utf8, "none"},
    {"SUBSTR(`payment.method`, 1, 2)", kind::STR_SUBSTR, "substr(payment.method,1,2)", "substr(payment__method,1,2)",
     bt::k_utf8, "none"},
    {"LEFT(`payment.method`, 3)", kind::STR_SUBSTR, "substr(payment.method,1,3)", "substr(payment__method,1,3)",
     bt::k_utf8, "none"},
    {"RIGHT(`payment.method`, 3)", kind::STR_RIGHT, "right(payment.method,3)", "right(payment__method,3)", bt::k_utf8,
     "none"},
    // the engine holds LOCATE's arguments string first
    {"LOCATE('a', `payment.method`)", kind::STR_LOCATE, "locate(payment.method,'a')", "locate(payment__method,'a')",
     bt::k_double, "none"},
    {"LENGTH(`payment.method`)", kind::STR_LENGTH, "length(payment.method)", "length(payment__method)", bt::k_int64,
     "none"},
    {"TRIM(`payment.method`)", kind::STR_TRIM, "trim(payment.method)", "trim(payment__method)", bt::k_utf8, "none"},
    {"LTRIM(`payment.method`)", kind::STR_LTRIM, "ltrim(payment.method)", "ltrim(payment__method)", bt::k_utf8, "none"},
    {"RTRIM(`payment.method`)", kind::STR_RTRIM, "rtrim(payment.method)", "rtrim(payment__method)", bt::k_utf8, "none"},
    // hybrids
    {"IF(quantity > 1, NULL, 5)", kind::HYB_IF, "if(gt(quantity,1),NULL,5)", "if(gt(quantity,1),NULL,5)", bt::k_int64,
     "none"},
    {"IFNULL(id, 'x')", kind::HYB_IFNULL, "ifnull(id,'x')", "ifnull(id,'x')", bt::k_utf8, "none"},
    {"COALESCE(quantity, amount)", kind::HYB_COALESCE, "coalesce(quantity,amount)", "coalesce(quantity,amount)",
     bt::k_double, "none"},
    {"CASE quantity WHEN 1 THEN 'a' WHEN 2 THEN 'b' END", kind::HYB_CASE, "case(quantity,1,2,'a','b')",
     "case(quantity,1,2,'a','b')", bt::k_utf8, "none"},
    {"CASE WHEN quantity > 1 THEN 2 ELSE amount END", kind::HYB_CASE, "case(gt(quantity,1),2,amount)",
     "case(gt(quantity,1),2,amount)", bt::k_double, "none"},
    // aggregates
    {"COUNT(*)", kind::AGG_COUNT, "count(*)", "count(*)", bt::k_int64, "none"},
    {"COUNT(0)", kind::AGG_COUNT, "count(0)", "count(0)", bt::k_int64, "none"},
    {"COUNT(DISTINCT quantity)", kind::AGG_COUNT_DISTINCT, "count distinct(quantity)", "count distinct(quantity)",
     bt::k_int64, "none"},
    {"SUM(quantity)", kind::AGG_SUM, "sum(quantity)", "sum(quantity)", bt::k_double, "none"},
    {"AVG(amount)", kind::AGG_AVG, "avg(amount)", "avg(amount)", bt::k_double, "none"},
    {"MIN(amount)", kind::AGG_MIN, "min(amount)", "min(amount)", bt::k_double, "none"},
    {"MAX(quantity)", kind::AGG_MAX, "max(quantity)", "max(quantity)", bt::k_int64, "none"},
    {"STD(amount)", kind::AGG_STD, "stdDevPop(amount)", "stdDevPop(amount)", bt::k_double, "none"},
    {"STDDEV_SAMP(amount)", kind::AGG_STD_SAMP, "stdDevSamp(amount)", "stdDevSamp(amount)", bt::k_double, "none"},
    {"VARIANCE(amount)", kind::AGG_VARIANCE, "varPop(amount)", "varPop(amount)", bt::k_double, "none"},
    {"VAR_SAMP(amount)", kind::AGG_VARIANCE_SAMP, "varSamp(amount)", "varSamp(amount)", bt::k_double, "none"},
    {"GROUP_CONCAT(`payment.method`)", kind::AGG_GROUP_CONCAT, "listAgg(payment.method)", "listAgg(payment__method)",
     bt::k_utf8, "none"},
    {"SUM(DISTINCT amount)", kind::FUNC_UNKNOWN, "unimplemented(amount)", "unimplemented(amount)", bt::k_undefined,
     "none"},
    // session
    {"DATABASE()", kind::DATABASE, "test", "test", bt::k_utf8, "utf8:test"},
    {"USER()", kind::USER, "user", "user", bt::k_utf8, "utf8:"},
    {"CURRENT_USER()", kind::CURRENT_USER, "current_user", "current_user", bt::k_utf8, "utf8:"},
    // A session option reads as the integer literal of its value, its name in any letter case.
    {"@maxTimeMS", kind::INT, "100000", "100000", bt::k_int64, "int64:100000"},
    {"@maxtimems", kind::INT, "100000", "100000", bt::k_int64, "int64:100000"},
    // An unset user variable is NULL.
    {"@nosuch", kind::NNULL, "@nosuch", "@nosuch", bt::k_null, "null"},
    // unknown functions
    {"FOO(amount)", kind::FUNC_UNKNOWN, "unimplemented(amount)", "unimplemented(amount)", bt::k_undefined, "none"},
    {"DATE'2020-01-01'", kind::FUNC_UNKNOWN, "unimplemented", "unimplemented", bt::k_undefined, "none"},
};

// Builds a one-column query for each row and compares kind, names, result type and constant. The
// comparisons use EXPECT, so one run shows how a row differs in several properties at once and
// still goes on to the next row.
TEST_F(expressions, each_engine_item_becomes_its_kind_name_type_and_constant) {
    for (const auto& c : cases) {
        // The failure messages below do not name the row themselves. The trace adds the expression
        // to each failure reported in this loop pass, including the one in the catch block.
        SCOPED_TRACE(c.expression);
        // A row the engine or the builder refuses would otherwise end the whole test with its
        // exception; caught here, it counts as one failure and the loop continues.
        try {
            query q(s, "SELECT " + c.expression + " FROM sales", false);
            auto e = first_item(q);
            // The lines below dereference e, so a null pointer has to stop here. ASSERT returns
            // from the test function, which means the rows after this one are not run.
            ASSERT_TRUE(e);
            // Compared as integers, with the streamed kind of the actual expression added to the
            // message so that a failure shows more than two numbers.
            EXPECT_EQ(static_cast<int>(e->get_type()), static_cast<int>(c.type)) << e->get_type();
            EXPECT_EQ(e->build_name(false), c.plain);
            // For these rows the canonical name equals the unescaped name, so both calls are held
            // to the same expected string.
            EXPECT_EQ(e->canonical_name(), c.plain);
            EXPECT_EQ(e->repr(), c.escaped);
            // Compared through their names, so that a failure reads as, say, double against int32
            // and not as two raw type codes.
            EXPECT_EQ(bsoncxx::to_string(e->get_result_type()), bsoncxx::to_string(c.result));
            EXPECT_EQ(constant_text(*e), c.constant);
        } catch (const std::exception& ex) {
            ADD_FAILURE() << "threw: " << ex.what();
        }
    }
}

// A statement that must be refused and the full error line it must give. Whole statements are
// stored, not expressions, because several refusals depend on the FROM list or on the clause where
// the expression stands.
struct error_case {
    std::string sql;
    std::string error;
};

// The same column name can be accepted or refused depending on the FROM list: nothere on sales
// alone builds as a utf8 field in the table above, but with two tables, or against a derived
// table, it is an unknown column. The message also names the clause, so an ambiguous id gives
// 'field list' or 'where clause'. Interval units that include microseconds are reported as plain
// MICROSECOND, while DAY_HOUR and MINUTE_SECOND are reported under their own names.
const error_case error_cases[] = {
    {"SELECT amount LIKE 5 FROM sales",
     "ERROR 1235 (TLX15): LIKE must operate on a varchar, use = instead. not supported yet in TarnelSQL"},
    {"SELECT 5 LIKE 'x' FROM sales",
     "ERROR 1235 (TLX15): LIKE must operate on a varchar, use = instead. not supported yet in TarnelSQL"},
    {"SELECT amount LIKE 'a|%' ESCAPE '|' FROM sales",
     "ERROR 1235 (TLX15): LIKE with ESCAPE not supported yet in TarnelSQL"},
    {"SELECT TIMESTAMPDIFF(MICROSECOND, date, date) FROM sales",
     "ERROR 1235 (TLX03): Expression 'TIMESTAMPDIFF with specified interval' not implemented in TarnelSQL"},
    {"SELECT DATE_ADD(date, INTERVAL 1 DAY_HOUR) FROM sales",
     "ERROR 1235 (TLX03): Expression 'DAY_HOUR' not implemented in TarnelSQL"},
    {"SELECT DATE_ADD(date, INTERVAL '1:1' MINUTE_SECOND) FROM sales",
     "ERROR 1235 (TLX03): Expression 'MINUTE_SECOND' not implemented in TarnelSQL"},
    {"SELECT DATE_SUB(date, INTERVAL 1 MICROSECOND) FROM sales",
     "ERROR 1235 (TLX03): Expression 'MICROSECOND' not implemented in TarnelSQL"},
    {"SELECT DATE_ADD(date, INTERVAL 1 SECOND_MICROSECOND) FROM sales",
     "ERROR 1235 (TLX03): Expression 'MICROSECOND' not implemented in TarnelSQL"},
    {"SELECT EXTRACT(SECOND_MICROSECOND FROM date) FROM sales",
     "ERROR 1235 (TLX03): Expression 'MICROSECOND' not implemented in TarnelSQL"},
    {"SELECT EXTRACT(MICROSECOND FROM date) FROM sales",
     "ERROR 1235 (TLX03): Expression 'MICROSECOND' not implemented in TarnelSQL"},
    {"SELECT * FROM sales WHERE EXISTS (SELECT 1 FROM stores)",
     "ERROR 1235 (TLX03): Expression 'SUBSELECT' not implemented in TarnelSQL"},
    {"SELECT (SELECT 1 FROM stores) FROM sales",
     "ERROR 1235 (TLX03): Expression 'SUBSELECT' not implemented in TarnelSQL"},
    {"SELECT ROW_NUMBER() OVER (ORDER BY id), RANK() OVER (ORDER BY id) FROM sales",
     "ERROR 1149 (TLX20): Syntax Error: At most 1 window function supported."},
    {"SELECT id FROM sales, customers", "ERROR 1054 (TLX17): Column 'id' in 'field list' is ambiguous"},
    {"SELECT sales.amount FROM sales, customers WHERE id = 1",
     "ERROR 1054 (TLX17): Column 'id' in 'where clause' is ambiguous"},
    {"SELECT nothere FROM sales, customers", "ERROR 1054 (TLX04): Unknown column 'nothere' in 'field list'"},
    {"SELECT s.id FROM sales s, customers c WHERE s.id <> c.id",
     "ERROR 1235 (TLX15): Join condition using != not supported yet in TarnelSQL"},
    {"SELECT s.id FROM sales s, customers c WHERE s.id = c.id OR s.amount = 1",
     "ERROR 1235 (TLX15): Join condition involving OR not supported yet in TarnelSQL"},
    {"SELECT d.nothere FROM (SELECT id FROM sales) d", "ERROR 1054 (TLX04): Unknown column 'nothere' in 'field list'"},
};

// Checks that building the query is enough to raise the error, with no execution step, and that
// the text matches to the letter. Clients may see these lines, so a changed word, code or full
// stop counts as a difference.
TEST_F(expressions, refusals_carry_their_exact_lines) {
    for (const auto& c : error_cases) {
        try {
            query q(s, c.sql, false);
            // Reached only when the constructor did not throw. It records a failure without
            // leaving the loop, so the remaining statements are still tried.
            ADD_FAILURE() << "no error: " << c.sql;
        } catch (const tarnelsql::exception& e) {
            // to_string() gives the complete line: the error number, the code in brackets and the
            // message. The handler for this type stands before the general one because handlers
            // are tried in order.
            EXPECT_EQ(e.to_string(), c.error) << c.sql;
        } catch (const std::exception& e) {
            // An exception of another type is a failure even if its text would fit, since the
            // refusal has to arrive as the project's own exception.
            ADD_FAILURE() << c.sql << " threw " << e.what();
        }
    }
}

}  // namespace
}  // namespace tarnelsql::query

namespace tarnelsql::query {
namespace {

// Reuses the session of the base fixture under a suite name of its own, and adds access to
// select-list items beyond the first, for tests that look at the shape of a tree and not only at
// its printed form.
class expression_structure : public expressions {
protected:
    // The expression of select-list item `index`.
    expr::const_pointer item(const query& q, std::size_t index = 0) const {
        // at() throws std::out_of_range for an index past the select list, so a wrong index in a
        // test shows as a failure and not as a read outside the vector.
        return q.get_tree().master()._select_list.at(index).expression;
    }
};

// The window expression is a wrapper: its single argument is the function, and partition, order
// and frame sit in a separate window specification. The function kind is therefore readable in two
// places, and both must agree.
TEST_F(expression_structure, window_function_keeps_its_window) {
    query q(s, "SELECT ROW_NUMBER() OVER (PARTITION BY store_id ORDER BY amount) FROM sales", false);
    auto w = item(q);
    ASSERT_EQ(w->get_type(), kind::FUNC_WINDOW);
    const auto& window = w->get_window_spec();
    ASSERT_EQ(w->arg_count(), 1u);
    EXPECT_EQ(w->arg(0)->get_type(), kind::AGG_ROW_NUMBER);
    EXPECT_EQ(window._window_function_type, kind::AGG_ROW_NUMBER);
    ASSERT_EQ(window._key_list.size(), 1u);
    EXPECT_EQ(window._key_list[0].expression->build_name(false), "store_id");
    ASSERT_EQ(window._order_list.size(), 1u);
    // The query writes no direction, which in SQL means ascending, and that is stored as true.
    EXPECT_TRUE(window._order_list[0].second);
    // Without a frame clause both bounds stay at ENPRED_NONE and the frame name falls back to
    // "$range", so code that reads the bounds has to expect this third state besides preceding and
    // current.
    EXPECT_EQ(window._top_bound.get_precedence(), expr::ENPRED_NONE);
    EXPECT_EQ(window._bottom_bound.get_precedence(), expr::ENPRED_NONE);
    EXPECT_EQ(window.get_frame_name(), "$range");
    EXPECT_EQ(w->get_result_type(), bt::k_double);
    EXPECT_TRUE(w->is_window());
    // The search for a contained window includes the node it starts from, so a window expression
    // returns itself, as the same pointer.
    EXPECT_EQ(w->get_contained_window(), w);
    // A copy carries no window.
    expr copy(*w);
    // The original has one order entry and one partition key, the copy has neither. Code that
    // still needs the window has to keep the original node and not a copy of it.
    EXPECT_TRUE(copy.get_window_spec()._order_list.empty());
    EXPECT_TRUE(copy.get_window_spec()._key_list.empty());
}

// Covers the two ways of writing a ROWS frame, with BETWEEN and with a single bound, and what the
// stored bounds look like for a counted, a current-row and an unbounded limit.
TEST_F(expression_structure, rows_frame_reads_its_bounds) {
    query q(s, "SELECT SUM(amount) OVER (ORDER BY id ROWS BETWEEN 2 PRECEDING AND CURRENT ROW) FROM sales", false);
    // The pointer returned by item() is a temporary that ends with this statement; q, whose tree
    // holds the same node, stays alive for as long as window is read.
    const auto& window = item(q)->get_window_spec();
    EXPECT_FALSE(window._range);
    EXPECT_EQ(window.get_frame_name(), "$rows");
    EXPECT_EQ(window._top_bound.get_precedence(), expr::ENPRED_PRECEDING);
    // The offset is an expression pointer and may be null, so it is asserted before the next line
    // follows it. For 2 PRECEDING it is the INT literal node.
    ASSERT_TRUE(window._top_bound.get_offset());
    EXPECT_EQ(window._top_bound.get_offset()->get_type(), kind::INT);
    EXPECT_EQ(window._bottom_bound.get_precedence(), expr::ENPRED_CURRENT);
    EXPECT_FALSE(window._bottom_bound.get_offset());

    query unbounded(s, "SELECT SUM(amount) OVER (ORDER BY id ROWS UNBOUNDED PRECEDING) FROM sales", false);
    const auto& open = item(unbounded)->get_window_spec();
    EXPECT_EQ(open._top_bound.get_precedence(), expr::ENPRED_PRECEDING);
    // UNBOUNDED PRECEDING has the same precedence value as 2 PRECEDING; the missing offset is the
    // only difference seen here. Code that handles ENPRED_PRECEDING must test the offset before
    // using it.
    EXPECT_FALSE(open._top_bound.get_offset());
}

TEST_F(expression_structure, named_window_is_refused) {
    try {
        query q(s, "SELECT SUM(amount) OVER w FROM sales WINDOW w AS (ORDER BY id)", false);
        // The constructor has to throw; getting here means a reference to a named window was
        // accepted.
        ADD_FAILURE() << "named window built";
    } catch (const tarnelsql::exception& e) {
        EXPECT_EQ(e.to_string(), "ERROR 1235 (TLX03): Expression 'WINDOW ALIASES' not implemented in TarnelSQL");
    }
}

// The branches of a CASE are plain arguments in one flat list, and these three accessors say how
// to read it. Conditions come first, then results, then the optional ELSE; a simple CASE puts its
// operand in front of them.
TEST_F(expression_structure, case_and_if_record_their_branches) {
    query q(s,
            "SELECT CASE quantity WHEN 1 THEN 'a' WHEN 2 THEN 'b' END, CASE WHEN quantity > 1 THEN 2 ELSE 3 END, "
            "IF(quantity > 1, 1, 2), CASE WHEN quantity > 1 THEN 1 END FROM sales",
            false);
    auto simple = item(q, 0);
    // The arguments here are (quantity,1,2,'a','b'), so the operand is at index 0. An index of 0
    // is a real answer and differs from an empty optional, which says there is no operand; test
    // for presence, not for a non-zero value.
    EXPECT_EQ(simple->case_first_expr_index(), optional<int>(0));
    EXPECT_EQ(simple->case_else_expr_index(), optional<int>());
    EXPECT_EQ(simple->case_when_count(), 2);
    auto searched = item(q, 1);
    EXPECT_EQ(searched->case_first_expr_index(), optional<int>());
    // The arguments are (quantity > 1, 2, 3): one condition at 0, its result at 1 and the ELSE at
    // 2.
    EXPECT_EQ(searched->case_else_expr_index(), optional<int>(2));
    EXPECT_EQ(searched->case_when_count(), 1);
    // IF(condition, a, b) answers the accessors just like a searched CASE with one WHEN and an
    // ELSE, so one piece of code can handle both.
    auto iff = item(q, 2);
    EXPECT_EQ(iff->case_first_expr_index(), optional<int>());
    EXPECT_EQ(iff->case_else_expr_index(), optional<int>(2));
    EXPECT_EQ(iff->case_when_count(), 1);
    auto no_else = item(q, 3);
    EXPECT_EQ(no_else->case_else_expr_index(), optional<int>());
    EXPECT_EQ(no_else->case_when_count(), 1);
    // Argument 0 of the first item is the column quantity, which is no CASE at all. The count is
    // then -1, not 0.
    EXPECT_EQ(item(q, 0)->arg(0)->case_when_count(), -1);
}

// Ordering by an alias must not build a second expression: clause marks are kept on the node, so a
// separate copy would know about only one of the two places where it is used.
TEST_F(expression_structure, alias_in_order_by_is_the_select_list_node) {
    query q(s, "SELECT quantity + 1 AS k FROM sales ORDER BY k", false);
    const tree& t = q.get_tree().master();
    ASSERT_EQ(t._order_list.size(), 1u);
    auto k = t._select_list.at(0).expression;
    // Compares pointers, not contents: the ORDER BY entry and the select-list item have to be one
    // object.
    EXPECT_EQ(t._order_list[0].first, k);
    EXPECT_TRUE(k->test_clause(expr::SELECT));
    EXPECT_TRUE(k->test_clause(expr::ORDER));
    // The mark for a clause also reaches the children, here the column quantity below the
    // addition.
    EXPECT_TRUE(k->arg(0)->test_clause(expr::ORDER));
    // NUM_CLAUSES is the number of clauses and not one of them, so asking for it is out of range
    // and throws; it does not return false.
    EXPECT_THROW(k->test_clause(expr::NUM_CLAUSES), std::out_of_range);
}

// A comparison between columns of two tables in WHERE is reclassified as a join condition. The
// JOIN mark replaces the WHERE mark, on the condition itself and on its operands, while the
// condition on s.amount stays an ordinary filter.
TEST_F(expression_structure, where_condition_between_two_tables_is_a_join) {
    query q(s, "SELECT s.amount FROM sales s, customers c WHERE s.customer_id = c.id AND s.amount > 1", false);
    const tree& t = q.get_tree().master();
    bool found = false;
    for (const auto& f : t._filters) {
        auto e = f.expression();
        // The two sides of the AND are separate filters. This skips s.amount > 1 and leaves the
        // equality to be checked.
        if (e->get_type() != kind::FUNC_EQ) continue;
        found = true;
        EXPECT_TRUE(e->test_clause(expr::JOIN));
        EXPECT_FALSE(e->test_clause(expr::WHERE));
        EXPECT_TRUE(e->arg(0)->test_clause(expr::JOIN));
        EXPECT_FALSE(e->arg(0)->test_clause(expr::WHERE));
        // The equality reads columns from both s and c, so it belongs to no single collection.
        EXPECT_TRUE(e->get_collection().empty());
    }
    // Without this the test would pass with no equality among the filters, because the checks in
    // the loop body would simply not run.
    EXPECT_TRUE(found);
    for (const auto& [name, a] : t._atoms) {
        // With a table alias in play the built name is "c||id", while the field name checked below
        // is "c.$id". The two forms are not interchangeable as lookup keys.
        if (a.expression->build_name(false) == "c||id") {
            EXPECT_TRUE(a.expression->test_clause(expr::JOIN));
            EXPECT_FALSE(a.expression->test_clause(expr::WHERE));
            EXPECT_FALSE(a.expression->is_fact_only());
            EXPECT_EQ(a.expression->get_field_name(), "c.$id");
        }
    }
}

// Pins which shapes is_join_condition() accepts for two tables, one condition per row.
TEST_F(expression_structure, join_conditions_by_shape) {
    struct join_case {
        std::string condition;
        bool joins;
    };
    // An equality joins when one side reads s and the other reads c, and arithmetic on one side is
    // fine, as in c.id + 1. Mixing both tables on one side, as in s.customer_id + c.id = 5, is not
    // a join. For BETWEEN the lower bound decides in these rows: c.id AND 3 joins, s.id AND c.id
    // does not. In the last row the left side already contains both tables, so the outer equality
    // is no join.
    const join_case joins[] = {
        {"s.customer_id = c.id", true},
        {"s.customer_id = s.id", false},
        {"s.customer_id = 5", false},
        {"s.customer_id + c.id = 5", false},
        {"s.customer_id = c.id + 1", true},
        {"s.customer_id BETWEEN c.id AND c.id", true},
        {"s.customer_id BETWEEN c.id AND 3", true},
        {"s.customer_id BETWEEN s.id AND c.id", false},
        {"s.customer_id NOT BETWEEN c.id AND c.id", false},
        {"s.customer_id = 1 OR c.id = 2", false},
        {"(s.customer_id = c.id) = (s.id = s.quantity)", false},
    };
    for (const auto& c : joins) {
        // The condition is put in the select list, not in WHERE, because some shapes are refused
        // there: a join condition with OR throws while the query is being built. The shape check
        // works the same without a JOIN mark.
        query q(s, "SELECT " + c.condition + " FROM sales s, customers c", false);
        EXPECT_EQ(item(q)->is_join_condition(), c.joins) << c.condition;
    }
}

// The first item is parsed as ((SUM + MAX) + amount) + amount, which gives the collecting calls
// nested nodes, repeated columns and columns inside aggregates to walk through.
TEST_F(expression_structure, subtree_queries) {
    query q(s, "SELECT SUM(amount) + MAX(quantity) + amount + amount, COUNT(*), 'x', amount + SUM(quantity) FROM sales",
            false);
    auto sum = item(q, 0);
    auto aggs = sum->get_aggs();
    ASSERT_EQ(aggs.size(), 2u);
    // Aggregates come back in the order they are written, from left to right.
    EXPECT_EQ(aggs[0]->build_name(false), "sum(amount)");
    EXPECT_EQ(aggs[1]->build_name(false), "max(quantity)");
    // Repeats are kept and aggregates are searched: amount inside SUM, quantity inside MAX and the
    // two bare amounts make four. A caller that wants distinct columns has to remove duplicates
    // itself.
    EXPECT_EQ(sum->get_fields().size(), 4u);
    EXPECT_TRUE(item(q, 1)->get_fields().empty());
    // The star of COUNT(*) is an argument node of its own kind, so it is present in the tree but
    // does not count as a field.
    EXPECT_EQ(item(q, 1)->arg(0)->get_type(), kind::ASTERISK);
    EXPECT_EQ(item(q, 1)->arg(0)->value(), "*");
    EXPECT_TRUE(item(q, 2)->get_fields().empty());
    EXPECT_TRUE(item(q, 2)->get_collections().empty());
    // A literal reads no collection, so nothing contradicts the question and the answer is true
    // even for a collection that does not occur in the query. A true result alone does not show
    // that the collection is used.
    EXPECT_TRUE(item(q, 2)->contains_only_one_collection(collection("x", "y", "z")));

    // Sameness by identity: the column built again elsewhere is found; inside an aggregate only
    // when aggregates are searched.
    auto mixed = item(q, 3);
    auto amount = mixed->arg(0);
    auto quantity = mixed->arg(1)->arg(0);
    EXPECT_TRUE(mixed->contains(amount, true));
    // quantity occurs only inside SUM. With true as second argument the search stops at aggregates
    // and misses it; with false, on the next line, it goes inside.
    EXPECT_FALSE(mixed->contains(quantity, true));
    EXPECT_TRUE(mixed->contains(quantity, false));
    // The search looks below the node and not at the node itself, so an expression does not
    // contain itself. A caller that wants to include that case has to compare separately.
    EXPECT_FALSE(amount->contains(amount, false));
    EXPECT_TRUE(sum->contains(amount, false));
}

// repr() is made for display and loses detail, so it must not be used to decide whether two
// expressions are the same. key() and cmp_expr have to keep apart what repr() prints alike.
TEST_F(expression_structure, different_expressions_get_different_keys) {
    query q(s,
            "SELECT SUM(amount*0.0000001), SUM(amount*0.0000002), quantity BETWEEN 1 AND 2, "
            "quantity NOT BETWEEN 1 AND 2, 'a.b', 'a__b', -quantity, FOO(quantity), BAR(quantity) FROM sales",
            false);
    auto expect_apart = [&](std::size_t a, std::size_t b) {
        // Equal printed forms are a precondition of the check, not a side result. Six decimals
        // turn both 0.0000001 and 0.0000002 into 0__000000, the dot in 'a.b' is written as the two
        // underscores of 'a__b', and FOO and BAR both print as unimplemented(quantity).
        EXPECT_EQ(item(q, a)->repr(), item(q, b)->repr()) << a << " " << b;
        EXPECT_NE(item(q, a)->key(), item(q, b)->key()) << a << " " << b;
        expr::cmp_expr less;
        // An ordered container treats two elements as equal when neither is less than the other.
        // One direction has to hold, or the second expression would be dropped as a duplicate of
        // the first.
        EXPECT_TRUE(less(item(q, a), item(q, b)) || less(item(q, b), item(q, a)));
    };
    expect_apart(0, 1);
    expect_apart(2, 3);
    expect_apart(4, 5);
    expect_apart(7, 8);
    // These two already differ in their printed form, so they cannot go through expect_apart,
    // which demands equal ones.
    EXPECT_NE(item(q, 6)->key(), item(q, 2)->key());
    // The same text built twice is one expression.
    query again(s, "SELECT SUM(amount*0.0000001) FROM sales", false);
    // The key depends on content and not on the node's address or its query, so expressions from
    // two separately built trees can be matched.
    EXPECT_EQ(item(again)->key(), item(q, 0)->key());
}

// IN with a subquery is the accepted form of subquery in an expression; EXISTS and a scalar
// subquery are in the table of refusals above.
TEST_F(expression_structure, in_subquery_gets_its_own_tree) {
    query q(s, "SELECT id FROM sales WHERE customer_id IN (SELECT id FROM customers)", false);
    const tree& t = q.get_tree().master();
    bool found = false;
    for (const auto& f : t._filters) {
        auto e = f.expression();
        // The kind is SUBSELECT here, whereas IN with a list of literals is FUNC_IN, so code that
        // looks for IN conditions has to handle both.
        if (e->get_type() != kind::SUBSELECT) continue;
        found = true;
        // Only the left operand is an argument. The subquery hangs on the node separately, so a
        // walk over the arguments does not enter it.
        ASSERT_EQ(e->arg_count(), 1u);
        EXPECT_EQ(e->arg(0)->build_name(false), "customer_id");
        ASSERT_TRUE(e->subselect());
        EXPECT_EQ(e->subselect()->fact().name, "customers");
        // The built name mentions the left operand but nothing from the subquery, so two IN
        // conditions on customer_id with different subqueries would print alike.
        EXPECT_EQ(e->build_name(false), "subselect(customer_id)");
        EXPECT_EQ(e->get_name(), "this will go away");
    }
    EXPECT_TRUE(found);
}

// Values that belong to the session are read while the query is built and then behave as literals,
// so they are compared with what the same session object reports.
TEST_F(expression_structure, session_values_as_constants) {
    query q(s, "SELECT CONNECTION_ID(), @@version_comment, quantity = @maxTimeMS FROM sales", false);
    auto id = item(q, 0)->bson();
    ASSERT_TRUE(id);
    EXPECT_EQ(id->get_int64().value, s.connection_id());
    // The gateway's own comment, read as a text literal.
    auto comment = item(q, 1);
    EXPECT_EQ(comment->get_type(), kind::STRING);
    ASSERT_TRUE(comment->bson());
    EXPECT_EQ(comment->bson()->get_utf8().value, s.version_comment());
    EXPECT_EQ(comment->get_result_type(), bt::k_utf8);
    // The variable is replaced by an integer literal, which leaves a comparison of a column with a
    // constant, and that counts as simple.
    EXPECT_TRUE(item(q, 2)->is_simple());
}

// The outer column takes its type from the expression behind the alias, not from its name: total
// is a SUM and so double even over an int32 column, while n is the bare column and stays int32.
TEST_F(expression_structure, derived_table_column_takes_the_subquery_type) {
    query q(s, "SELECT d.total, d.n FROM (SELECT SUM(quantity) AS total, quantity AS n FROM sales) d", false);
    EXPECT_EQ(item(q, 0)->get_result_type(), bt::k_double);
    EXPECT_EQ(item(q, 1)->get_result_type(), bt::k_int32);
}

TEST_F(expression_structure, debug_dump_has_a_line_per_node) {
    query q(s, "SELECT quantity = 1 FROM sales", false);
    // The argument is the indent of the root, and children are set two spaces deeper. A node with
    // children ends in a colon, a column is written with a dollar sign, and a literal, which has
    // no collection, shows [none]. Each line, the last one included, ends in a newline.
    EXPECT_EQ(item(q)->to_string(2), "  eq [test,sales,sales]:\n    $quantity [test,sales,sales]\n    1 [none]\n");
}

}  // namespace
}  // namespace tarnelsql::query

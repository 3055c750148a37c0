// The kind table (expr_kinds.h) and the node's questions that it answers.
#include <easylogging++.h>

#include <algorithm>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "check.h"
#include "query/expr.h"
#include "query/expr_kinds.h"
#include "schema/schema.h"
#include "session.h"
#include "utils/text.h"
#include "utils/type_width.h"

namespace tarnelsql::query {

namespace {

using t = expr::type;
using bt = bsoncxx::type;
using g = kind_group;
using rd = operand_reading;
using rule = result_rule;

// These names stand for the bare null_strict flag in the rows below, so that a row shows which way
// it goes; the flag sits next to other bools and would be easy to misread as a literal.
constexpr bool strict = true;
constexpr bool lenient = false;

// A kind of a fixed result type.
constexpr kind_traits F(t kind, const char* word, bt type, const char* display, g group, rd reads, bool null_strict,
                        const char* pipeline_word = nullptr, bool accumulator = false) {
    kind_traits k{kind,  word,  rule::fixed, type,        display,           pipeline_word,
                  group, reads, null_strict, accumulator, type == bt::k_date};
    // A date part, format or difference is NULL where its date is no date.
    if (reads == rd::dates) {
        // F fills this in by itself for rd::dates, so most date rows need no wrapper. The count is
        // 1: only the first argument is held to be a date, as in DATE_FORMAT(d, f), and kinds with
        // two date operands must raise it through reads_dates.
        k.nulls = own_null::not_a_date;
        k.date_operands = 1;
    }
    return k;
}
// Arithmetic whose result is a whole number when its arguments are.
constexpr kind_traits W(t kind, const char* word, const char* display, const char* pipeline_word = nullptr) {
    return {kind,          word,        rule::fixed, bt::k_double, display, pipeline_word,
            g::arithmetic, rd::numbers, strict,      false,        true};
}
// A kind whose result type follows a rule.
constexpr kind_traits R(t kind, const char* word, rule r, const char* display, g group, rd reads, bool null_strict,
                        bool accumulator = false) {
    // The type is k_undefined because set_result_type reads the row's type under rule::fixed
    // alone; under the other rules it works the type out from the arguments, the schema or the
    // window function.
    return {kind, word, r, bt::k_undefined, display, nullptr, group, reads, null_strict, accumulator, false, false};
}
// A kind whose value in the pipeline is a date though the client is shown another type.
constexpr kind_traits dated(kind_traits k) {
    // date_valued reads this flag before it looks at the result type. CAST_DATE is typed k_utf8
    // and still answers as a date there, which in turn keeps it out of text_valued.
    k.date_value = true;
    return k;
}

// A kind whose pipeline operator makes an empty text of a NULL argument.
constexpr kind_traits null_guarded(kind_traits k) {
    // The mark is needed because operators such as $toUpper, $toLower and the $substr family
    // return "" for null, where MySQL returns NULL.
    k.null_guard = true;
    return k;
}

// A kind that may be NULL where no argument is.
constexpr kind_traits nulls(kind_traits k, own_null why) {
    // This overwrites whatever reason F has set, so it suits kinds that do not read dates, or that
    // need another reason than not_a_date.
    k.nulls = why;
    return k;
}

// A kind that reads its first `count` arguments as dates: NULL where one is no date.
constexpr kind_traits reads_dates(kind_traits k, unsigned char count) {
    // It must wrap F, not the other way round: F has already set a count of 1 for rd::dates, and
    // this replaces it. TIMEDIFF and the TIMESTAMPDIFF kinds pass 2, as either operand can spoil
    // the result.
    k.nulls = own_null::not_a_date;
    k.date_operands = count;
    return k;
}

// A cast to a date or a time: NULL for a text that is no date, except where compared.
constexpr kind_traits date_cast(kind_traits k) {
    // The casts read their argument as_given, so F leaves them without a reason for NULL, and it
    // is set here. It is kept apart from not_a_date because a comparison treats it differently.
    k.nulls = own_null::cast_no_date;
    k.date_operands = 1;
    return k;
}

// A condition that may be NULL: comparisons, LIKE, BETWEEN, IN lists, NOT, AND, OR.
constexpr kind_traits three_valued(kind_traits k) {
    k.three_valued = true;
    return k;
}

// A kind whose result keeps the decimals by `r`.
constexpr kind_traits scaled(kind_traits k, scale_rule r) {
    // A row without this wrapper gets no decimals from form_of, unless its value is integral or
    // the node carries a decimal scale of its own.
    k.scale = r;
    return k;
}

using sr = scale_rule;

// A row is found by position, with the enum value as index, so a new kind needs its row at the
// same place as its enumerator. Several rows share a word ("between", "extract", "timestampdiff",
// "-"), and a lookup by word stops at the first of them, so row order matters there too. A null
// word marks columns, literals and variables, whose word is the node's own name.
constexpr kind_traits kinds[] = {
    three_valued(F(t::FUNC_EQ, "eq", bt::k_bool, "Item_func_eq", g::comparison, rd::compared, strict)),
    three_valued(F(t::FUNC_NE, "ne", bt::k_bool, "Item_func_ne", g::comparison, rd::compared, strict)),
    three_valued(F(t::FUNC_GE, "gte", bt::k_bool, "Item_func_ge", g::comparison, rd::compared, strict)),
    three_valued(F(t::FUNC_GT, "gt", bt::k_bool, "Item_func_gt", g::comparison, rd::compared, strict)),
    three_valued(F(t::FUNC_LE, "lte", bt::k_bool, "Item_func_le", g::comparison, rd::compared, strict)),
    three_valued(F(t::FUNC_LT, "lt", bt::k_bool, "Item_func_lt", g::comparison, rd::compared, strict)),
    three_valued(F(t::FUNC_LIKE, "LIKE", bt::k_bool, "Item_func_like", g::pattern, rd::texts, strict)),
    three_valued(F(t::FUNC_NOT_LIKE, "NOT LIKE", bt::k_bool, "Item_func_like", g::pattern, rd::texts, strict)),
    three_valued(F(t::FUNC_NOT, "NOT", bt::k_bool, "Item_func_not", g::negation, rd::conditions, strict)),
    F(t::FUNC_ISNULL, "ISNULL", bt::k_bool, "Item_func_isnull", g::null_test, rd::as_given, lenient),
    F(t::FUNC_ISNOTNULL, "ISNOTNULL", bt::k_bool, "Item_func_isnotnull", g::null_test, rd::as_given, lenient),
    three_valued(F(t::FUNC_BETWEEN, "between", bt::k_bool, "Item_func_between", g::range, rd::compared, strict)),
    three_valued(F(t::FUNC_NOT_BETWEEN, "between", bt::k_bool, "Item_func_between", g::range, rd::compared, strict)),
    R(t::FUNC_UNKNOWN, "unimplemented", rule::none, "unimplemented", g::other, rd::as_given, lenient),
    three_valued(F(t::COND_AND, "and", bt::k_bool, "Item_cond_and", g::connective, rd::conditions, lenient)),
    three_valued(F(t::COND_OR, "or", bt::k_bool, "Item_cond_or", g::connective, rd::conditions, lenient)),
    R(t::COND_UNKNOWN, "unimplemented", rule::none, "unimplemented", g::other, rd::as_given, lenient),
    F(t::AGG_COUNT, "count", bt::k_int64, "Item_sum_count", g::aggregate, rd::as_given, lenient, nullptr, true),
    F(t::AGG_COUNT_DISTINCT, "count distinct", bt::k_int64, "Item_sum_countdistinct", g::aggregate, rd::as_given,
      lenient, "countDistinct", true),
    scaled(F(t::AGG_SUM, "sum", bt::k_double, "Item_sum_sum", g::aggregate, rd::numbers, lenient, nullptr, true),
           sr::widest),
    scaled(F(t::AGG_AVG, "avg", bt::k_double, "Item_sum_avg", g::aggregate, rd::numbers, strict, nullptr, true),
           sr::divided),
    scaled(R(t::AGG_MIN, "min", rule::widest, "Item_sum_min", g::aggregate, rd::compared, strict, true), sr::widest),
    scaled(R(t::AGG_MAX, "max", rule::widest, "Item_sum_max", g::aggregate, rd::compared, strict, true), sr::widest),
    F(t::AGG_STD, "stdDevPop", bt::k_double, "Item_sum_std", g::aggregate, rd::numbers, lenient),
    F(t::AGG_STD_SAMP, "stdDevSamp", bt::k_double, "Item_sum_std", g::aggregate, rd::numbers, lenient),
    F(t::AGG_VARIANCE, "varPop", bt::k_double, "Item_variance", g::aggregate, rd::numbers, lenient),
    F(t::AGG_VARIANCE_SAMP, "varSamp", bt::k_double, "Item_variance", g::aggregate, rd::numbers, lenient),
    F(t::AGG_GROUP_CONCAT, "listAgg", bt::k_utf8, "Item_sum_group_concat", g::aggregate, rd::texts, lenient),
    F(t::AGG_ROW_NUMBER, "rowNumber", bt::k_int64, "Item_sum_min_row_number", g::aggregate, rd::as_given, lenient),
    F(t::AGG_RANK, "rank", bt::k_int64, "Item_sum_rank", g::aggregate, rd::as_given, lenient),
    F(t::AGG_DENSE_RANK, "denseRank", bt::k_int64, "Item_sum_dense_rank", g::aggregate, rd::as_given, lenient),
    F(t::AGG_PERCENT_RANK, "percentRank", bt::k_int64, "Item_sum_percent_rank", g::aggregate, rd::as_given, lenient),
    F(t::AGG_CUME_DIST, "cumeDist", bt::k_double, "Item_sum_cume_dist", g::aggregate, rd::as_given, lenient),
    F(t::AGG_NTILE, "nTile", bt::k_utf8, "Item_sum_ntile", g::aggregate, rd::as_given, lenient),
    scaled(W(t::OP_ADD, "+", "Item_func_plus", "add"), sr::widest),
    scaled(W(t::OP_SUB, "-", "Item_func_minus", "subtract"), sr::widest),
    scaled(W(t::OP_MUL, "*", "Item_func_mul", "multiply"), sr::summed),
    scaled(nulls(F(t::OP_DIV, "/", bt::k_double, "Item_func_div", g::arithmetic, rd::numbers, strict, "divide"),
                 own_null::zero_divisor),
           sr::divided),
    scaled(nulls(W(t::OP_MOD, "%", "Item_func_mod", "mod"), own_null::zero_divisor), sr::widest),
    scaled(W(t::FUNC_NEG, "-", "Item_func_neg"), sr::widest),
    scaled(F(t::FUNC_ROUND, "round", bt::k_double, "Item_func_round", g::arithmetic, rd::numbers, strict), sr::rounded),
    scaled(F(t::FUNC_TRUNCATE, "truncate", bt::k_double, "Item_func_truncate", g::arithmetic, rd::numbers, strict),
           sr::rounded),
    R(t::FUNC_WINDOW, "window", rule::window, "Item_func_window", g::window, rd::as_given, lenient),
    F(t::CAST_CHAR, "cast_as_char", bt::k_utf8, "Item_char_typecast", g::cast, rd::as_given, strict),
    date_cast(dated(F(t::CAST_DATE, "cast_as_date", bt::k_utf8, "Item_date_typecast", g::cast, rd::as_given, strict))),
    date_cast(dated(
        F(t::CAST_DATETIME, "cast_as_datetime", bt::k_utf8, "Item_datetime_typecast", g::cast, rd::as_given, strict))),
    scaled(F(t::CAST_DECIMAL, "decimal_typecast", bt::k_double, "Item_decimal_typecast", g::cast, rd::as_given, strict),
           sr::converted),
    scaled(F(t::CAST_SIGNED, "cast_as_signed", bt::k_double, "Item_func_signed", g::cast, rd::as_given, strict),
           sr::whole),
    date_cast(F(t::CAST_TIME, "cast_as_time", bt::k_utf8, "Item_time_typecast", g::cast, rd::as_given, strict)),
    F(t::FUNC_COLLATE, "collate", bt::k_utf8, "Item_func_set_collation", g::cast, rd::as_given, strict),
    F(t::DT_DAYOFMONTH, "dayOfMonth", bt::k_double, "Item_func_dayofmonth", g::date, rd::dates, strict),
    F(t::DT_MONTH, "month", bt::k_double, "Item_func_month", g::date, rd::dates, strict),
    F(t::DT_QUARTER, "quarter", bt::k_double, "Item_func_quarter", g::date, rd::dates, strict),
    F(t::DT_YEAR, "year", bt::k_double, "Item_func_year", g::date, rd::dates, strict),
    F(t::DT_DAYOFYEAR, "dayOfYear", bt::k_double, "Item_func_dayofyear", g::date, rd::dates, strict),
    F(t::DT_DAYOFWEEK, "dayOfWeek", bt::k_double, "Item_func_dayofweek", g::date, rd::dates, strict),
    F(t::DT_WEEK, "week", bt::k_double, "Item_func_week", g::date, rd::dates, strict),
    F(t::DT_HOUR, "hour", bt::k_double, "Item_func_hour", g::date, rd::dates, strict),
    F(t::DT_MINUTE, "minute", bt::k_double, "Item_func_minute", g::date, rd::dates, strict),
    F(t::DT_SECOND, "second", bt::k_double, "Item_func_second", g::date, rd::dates, strict),
    F(t::DT_DATEFORMAT, "date_format", bt::k_utf8, "Item_func_date_format", g::date, rd::dates, strict),
    F(t::DT_YEAR_MONTH, "extract", bt::k_double, "Item_extract", g::date, rd::dates, strict),
    F(t::DT_DAY_HOUR, "extract", bt::k_double, "Item_extract", g::date, rd::dates, strict),
    F(t::DT_DAY_MINUTE, "extract", bt::k_double, "Item_extract", g::date, rd::dates, strict),
    F(t::DT_DAY_SECOND, "extract", bt::k_double, "Item_extract", g::date, rd::dates, strict),
    F(t::DT_HOUR_MINUTE, "extract", bt::k_double, "Item_extract", g::date, rd::dates, strict),
    F(t::DT_HOUR_SECOND, "extract", bt::k_double, "Item_extract", g::date, rd::dates, strict),
    F(t::DT_MINUTE_SECOND, "extract", bt::k_double, "Item_extract", g::date, rd::dates, strict),
    nulls(dated(F(t::DT_STR_TO_DATE, "str_to_date", bt::k_utf8, "Item_func_str_to_date", g::date, rd::texts, strict)),
          own_null::unread),
    F(t::DT_CURDATE, "curdate", bt::k_utf8, "Item_func_curdate_local", g::date, rd::as_given, strict),
    F(t::DT_CURTIME, "curtime", bt::k_utf8, "Item_func_curtime_local", g::date, rd::as_given, strict),
    dated(F(t::DT_NOW, "now", bt::k_utf8, "Item_func_now", g::date, rd::as_given, strict)),
    F(t::DT_UTC_DATE, "utc_date", bt::k_utf8, "Item_func_curdate_utc", g::date, rd::as_given, strict),
    F(t::DT_UTC_TIME, "utc_time", bt::k_utf8, "Item_func_curtime_utc", g::date, rd::as_given, strict),
    dated(F(t::DT_UTC_TIMESTAMP, "utc_timestamp", bt::k_utf8, "Item_func_now_utc", g::date, rd::as_given, strict)),
    F(t::DT_ADD_SECOND, "date_add_interval", bt::k_date, "Item_date_add_interval", g::date, rd::dates, strict),
    F(t::DT_ADD_YEAR, "date_add_interval", bt::k_date, "Item_date_add_interval", g::date, rd::dates, strict),
    F(t::DT_ADD_QUARTER, "date_add_interval", bt::k_date, "Item_date_add_interval", g::date, rd::dates, strict),
    F(t::DT_ADD_MONTH, "date_add_interval", bt::k_date, "Item_date_add_interval", g::date, rd::dates, strict),
    F(t::DT_ADD_WEEK, "date_add_interval", bt::k_date, "Item_date_add_interval", g::date, rd::dates, strict),
    F(t::DT_ADD_DAY, "date_add_interval", bt::k_date, "Item_date_add_interval", g::date, rd::dates, strict),
    F(t::DT_ADD_HOUR, "date_add_interval", bt::k_date, "Item_date_add_interval", g::date, rd::dates, strict),
    F(t::DT_ADD_MINUTE, "date_add_interval", bt::k_date, "Item_date_add_interval", g::date, rd::dates, strict),
    F(t::DT_ADD_YEAR_MONTH, "date_add_interval", bt::k_date, "Item_date_add_interval", g::date, rd::dates, strict),
    F(t::DT_TO_DAYS, "to_days", bt::k_int64, "Item_to_days", g::date, rd::dates, strict),
    reads_dates(
        F(t::DT_TIME_DIFF, "timediff", bt::k_utf8, "Item_func_timediff", g::date, rd::dates, strict, "timeDiff"), 2),
    reads_dates(F(t::DT_TIMESTAMP_DIFF_SECOND, "timestampdiff", bt::k_double, "Item_func_timestamp_diff", g::date,
                  rd::dates, strict),
                2),
    reads_dates(F(t::DT_TIMESTAMP_DIFF_MINUTE, "timestampdiff", bt::k_double, "Item_func_timestamp_diff", g::date,
                  rd::dates, strict),
                2),
    reads_dates(F(t::DT_TIMESTAMP_DIFF_HOUR, "timestampdiff", bt::k_double, "Item_func_timestamp_diff", g::date,
                  rd::dates, strict),
                2),
    reads_dates(F(t::DT_TIMESTAMP_DIFF_DAY, "timestampdiff", bt::k_double, "Item_func_timestamp_diff", g::date,
                  rd::dates, strict),
                2),
    reads_dates(F(t::DT_TIMESTAMP_DIFF_WEEK, "timestampdiff", bt::k_double, "Item_func_timestamp_diff", g::date,
                  rd::dates, strict),
                2),
    reads_dates(F(t::DT_TIMESTAMP_DIFF_MONTH, "timestampdiff", bt::k_double, "Item_func_timestamp_diff", g::date,
                  rd::dates, strict),
                2),
    reads_dates(F(t::DT_TIMESTAMP_DIFF_QUARTER, "timestampdiff", bt::k_double, "Item_func_timestamp_diff", g::date,
                  rd::dates, strict),
                2),
    reads_dates(F(t::DT_TIMESTAMP_DIFF_YEAR, "timestampdiff", bt::k_double, "Item_func_timestamp_diff", g::date,
                  rd::dates, strict),
                2),
    F(t::STR_CONCAT, "concat", bt::k_utf8, "Item_func_concat", g::text, rd::texts, strict),
    null_guarded(F(t::STR_UPPER, "ucase", bt::k_utf8, "Item_func_ucase", g::text, rd::texts, strict)),
    null_guarded(F(t::STR_LOWER, "lcase", bt::k_utf8, "Item_func_lcase", g::text, rd::texts, strict)),
    null_guarded(F(t::STR_SUBSTR, "substr", bt::k_utf8, "Item_func_substr", g::text, rd::texts, strict)),
    F(t::STR_LOCATE, "locate", bt::k_double, "Item_func_locate", g::text, rd::texts, strict),
    F(t::STR_LEFT, "left", bt::k_utf8, "Item_func_left", g::text, rd::texts, strict),
    null_guarded(F(t::STR_RIGHT, "right", bt::k_utf8, "Item_func_right", g::text, rd::texts, strict)),
    F(t::STR_LENGTH, "length", bt::k_int64, "Item_func_length", g::text, rd::texts, strict),
    scaled(nulls(R(t::HYB_IF, "if", rule::widest_tail, "Item_func_if", g::conditional, rd::as_given, lenient),
                 own_null::chosen),
           sr::widest),
    scaled(nulls(R(t::HYB_IFNULL, "ifnull", rule::widest, "Item_func_ifnull", g::conditional, rd::as_given, lenient),
                 own_null::chosen),
           sr::widest),
    F(t::STR_RTRIM, "rtrim", bt::k_utf8, "Item_func_rtrim", g::text, rd::texts, strict),
    F(t::STR_LTRIM, "ltrim", bt::k_utf8, "Item_func_ltrim", g::text, rd::texts, strict),
    F(t::STR_TRIM, "trim", bt::k_utf8, "Item_func_trim", g::text, rd::texts, strict),
    F(t::ASTERISK, "*", bt::k_utf8, "Item_int", g::other, rd::as_given, lenient),
    R(t::FIELD, nullptr, rule::schema, "Item_field", g::column, rd::as_given, lenient),
    R(t::REF, nullptr, rule::schema, "Item_ref", g::column, rd::as_given, lenient),
    F(t::INT, nullptr, bt::k_int64, "Item_int", g::constant, rd::as_given, lenient),
    F(t::BOOL, nullptr, bt::k_bool, "Item_int", g::constant, rd::as_given, lenient),
    F(t::STRING, nullptr, bt::k_utf8, "Item_string", g::constant, rd::as_given, lenient),
    scaled(F(t::DOUBLE, nullptr, bt::k_double, "Item_decimal/Item_float", g::constant, rd::as_given, lenient), sr::own),
    F(t::NNULL, nullptr, bt::k_null, "Item_null", g::constant, rd::as_given, lenient),
    F(t::FUNC_USERVAR, nullptr, bt::k_int64, "Item_func_get_user_var", g::variable, rd::as_given, lenient),
    R(t::FUNC_SYSVAR, nullptr, rule::forbidden, "Item_func_get_system_var", g::variable, rd::as_given, lenient),
    scaled(
        nulls(R(t::HYB_COALESCE, "coalesce", rule::widest, "Item_func_coalesce", g::conditional, rd::as_given, lenient),
              own_null::chosen),
        sr::widest),
    scaled(nulls(R(t::HYB_CASE, "case", rule::widest, "Item_func_case", g::conditional, rd::as_given, lenient),
                 own_null::chosen),
           sr::widest),
    // x IN (a, b) is NULL for a NULL x; a NULL member leaves it true where another is equal.
    three_valued(F(t::FUNC_IN, " IN ", bt::k_bool, "Item_func_in", g::list, rd::compared, lenient, "in")),
    three_valued(F(t::FUNC_NIN, " IN ", bt::k_bool, "Item_func_in", g::list, rd::compared, lenient, "nin")),
    F(t::SUBSELECT, "subselect", bt::k_bool, "Item_subselect", g::subquery, rd::as_given, lenient),
    F(t::DATABASE, "database", bt::k_utf8, "Item_func_database", g::session, rd::as_given, lenient),
    F(t::USER, "user", bt::k_utf8, "Item_func_user", g::session, rd::as_given, lenient),
    F(t::CURRENT_USER, "current_user", bt::k_utf8, "Item_func_current_user", g::session, rd::as_given, lenient),
    F(t::CONNECTION_ID, "connection_id", bt::k_int64, "Item_func_connection_id", g::session, rd::as_given, lenient),
    F(t::ISTRUE, "istrue", bt::k_bool, "Item_func_istrue", g::truth_test, rd::conditions, lenient),
    F(t::ISNOTTRUE, "isnottrue", bt::k_bool, "Item_func_isnottrue", g::truth_test, rd::conditions, lenient),
    F(t::ISFALSE, "isfalse", bt::k_bool, "Item_func_isfalse", g::truth_test, rd::conditions, lenient),
    F(t::ISNOTFALSE, "isnotfalse", bt::k_bool, "Item_func_isnotfalse", g::truth_test, rd::conditions, lenient),
    nulls(F(t::FUNC_SQRT, "sqrt", bt::k_double, "Item_func_sqrt", g::arithmetic, rd::numbers, strict),
          own_null::negative),
};

constexpr int row_count = static_cast<int>(sizeof(kinds) / sizeof(kinds[0]));
// The array takes its length from its initialisers, so a forgotten row would otherwise just make
// it shorter, and the last kinds would fall outside it.
static_assert(row_count == expr::NUM_TYPES, "one row per expression kind");

// Each row stands at its kind's place in the enum.
constexpr bool rows_in_enum_order() {
    // Being constexpr, the loop runs while compiling and costs nothing later. Together with the
    // count check it lets info index the table directly instead of searching it.
    for (int i = 0; i < row_count; ++i) {
        if (static_cast<int>(kinds[i].kind) != i) return false;
    }
    return true;
}
// Two swapped rows would still pass the count check, and each kind would then silently get the
// other's result type, word and NULL rules.
static_assert(rows_in_enum_order(), "the kind table follows the enum's order");

// A kind of fixed text result whose value MySQL reads as a text: not a time, a day or a
// ranking written as text.
bool reads_as_text(t kind) {
    // The group alone does not decide that a value is text: LENGTH and LOCATE are in g::text and
    // yield numbers. The caller, text_valued, has by then dropped everything not typed k_utf8 and
    // everything date valued, so this only has to sort the rest.
    switch (traits(kind).group) {
        case g::text:
        case g::session: return true;
        // CAST_DATE and CAST_DATETIME would pass here, but text_valued has already turned them
        // away as dates. What is left to exclude is CAST_TIME, which is typed k_utf8 without being
        // marked as a date.
        case g::cast: return kind != t::CAST_TIME;
        // AGG_NTILE is typed k_utf8 as well, but it is a ranking and must not be read as a text.
        case g::aggregate: return kind == t::AGG_GROUP_CONCAT;
        case g::date: return kind == t::DT_DATEFORMAT;
        default: return false;
    }
}

const kind_traits* info(t kind) {
    auto index = static_cast<int>(kind);
    // A type can hold a number outside the enumerators after a cast, so both ends are tested. Null
    // lets func_word, set_result_type and the stream operator carry on gently, while traits turns
    // it into a failed check.
    if (index < 0 || index >= row_count) return nullptr;
    return &kinds[index];
}

}  // namespace

// The arguments that may be the value of a conditional, MIN or MAX: CASE's THEN values and
// its ELSE, IF's two branches, every argument of the others; none for another kind.
std::vector<const expr*> results_of(const expr& e) {
    // The pointers are borrowed from the node's arguments and must not outlive them. An empty list
    // means that no argument can be the value, and callers have to allow for it.
    std::vector<const expr*> out;
    auto first = e.args_begin();
    auto last = e.args_end();
    const rule r = traits(e.get_type()).result;
    if (e.get_type() == t::HYB_CASE) {
        const auto whens = static_cast<std::ptrdiff_t>(e.case_when_count());
        // The arguments lie as an optional compared value, then the WHEN values, then as many THEN
        // values. For CASE x WHEN 1 THEN 'a' WHEN 2 THEN 'b' END, whens is 2 and then is 1 + 2 =
        // 3, so the results are arguments 3 and 4; without x they would start at 2.
        const std::ptrdiff_t then = (e.case_first_expr_index() ? 1 : 0) + whens;
        // A node with fewer arguments than its WHEN count calls for gives no results, since moving
        // the iterators further would run past the end.
        if (then + whens > last - first) return out;
        first += then;
        last = first + whens;
        // The ELSE goes in ahead of the THEN values, so the list is not in written order. The
        // users here ask for any, all or the widest of the results, where order makes no
        // difference.
        if (const auto else_index = e.case_else_expr_index()) out.push_back(e.arg(*else_index).get());
    } else if (r == rule::widest_tail) {
        // The first argument of IF is its condition, which is tested but never returned. The test
        // for emptiness keeps the iterator from passing the end.
        if (first != last) ++first;
    } else if (r != rule::widest) {
        return out;
    }
    // COALESCE, IFNULL, MIN and MAX come here with the whole argument range, CASE and IF with the
    // range narrowed above.
    for (auto it = first; it != last; ++it) out.push_back(it->get());
    return out;
}

const kind_traits& traits(expr::type kind) {
    const kind_traits* k = info(kind);
    // The check has to come before the dereference, as info returns null for a number outside the
    // table. Code that must cope with such a number calls info instead.
    QL_CHECK(k != nullptr, "expression kind " + std::to_string(static_cast<int>(kind)) + " outside the kind table");
    return *k;
}

// The two pointers form the usual half-open range over static storage, so they stay valid for the
// whole run and can be kept.
const kind_traits* kind_table_begin() { return std::begin(kinds); }
const kind_traits* kind_table_end() { return std::end(kinds); }

// This makes an owned copy, for callers that keep the word longer than the node; func_word hands
// out a view without copying.
std::string expr::func_name() const { return std::string(func_word()); }

// For a kind with a word the view points at a literal in the table. For a column, literal or
// variable it comes from this node's own _name, so it should not be kept beyond the node.
std::string_view expr::func_word() const {
    const kind_traits* k = info(_type);
    if (!k) return "unknown";
    if (k->word) return k->word;
    return _name;
}

// The search ignores case and takes the first row that matches, so a word shared by several kinds
// gives the earliest one: "between" gives FUNC_BETWEEN, never FUNC_NOT_BETWEEN, and "-" gives
// OP_SUB, never FUNC_NEG. A caller that needs one of the later kinds must choose it by other
// means.
expr::type expr::get_unknown_func_type(const std::string& name) {
    for (int i = 0; i < row_count; ++i) {
        // The kinds without an operator word (columns, literals, variables) are no functions.
        if (kinds[i].word && utils::iequals(name, kinds[i].word)) return static_cast<type>(i);
    }
    LOG(INFO) << "Unknown function: " << utils::log_text(name, utils::log_name_limit);
    return type::FUNC_UNKNOWN;
}

// Before set_result_type has run, or under a rule that leaves the type open, the answer is
// k_undefined and not an error.
bsoncxx::type expr::get_result_type() const { return _result_type.value_or(bsoncxx::type::k_undefined); }

// This replaces a type already worked out, and since set_result_type leaves a set type alone, the
// text type then stays. It can do so on a const node because the type is mutable. The day-only
// flag is not touched.
void expr::as_string() const { _result_type = bsoncxx::type::k_utf8; }

void expr::as_type(bsoncxx::type t, bool day_only) const {
    // Unlike set_result_type, this overwrites what is there. The day_only flag matters to
    // is_day_only for FIELD and REF nodes; other kinds work that answer out from their arguments.
    _result_type = t;
    _day_only = day_only;
}

// The arguments must have their own types by now, as an argument without one counts as k_undefined
// here.
bsoncxx::type expr::get_hyb_result_type(const_iterator begin, const_iterator end) const {
    optional<bsoncxx::type> pick;
    for (auto it = begin; it != end; ++it) {
        bsoncxx::type candidate = (*it)->get_result_type();
        // The comparison is strict, so of two types with the same width the first one met wins,
        // and the order of the arguments can decide the result.
        if (!pick || utils::bytes_for_type(candidate) > utils::bytes_for_type(*pick)) pick = candidate;
    }
    if (!pick) return bsoncxx::type::k_undefined;
    // A 32-bit integer is widened even when it is the only candidate, so IFNULL over two k_int32
    // arguments is reported as k_int64. Other types are returned as they are.
    return *pick == bsoncxx::type::k_int32 ? bsoncxx::type::k_int64 : *pick;
}

void expr::set_result_type() {
    // The type is set once. One given earlier by as_type or as_string survives, and repeated calls
    // do no harm. Arguments have to be typed before their parent, since the widest rules read the
    // types of the arguments.
    if (_result_type) return;
    const kind_traits* k = info(_type);
    if (!k) return;
    // This stands after the early return on purpose: a system variable whose type was given
    // beforehand gets through, and one without a type is refused here.
    QL_CHECK(k->result != rule::forbidden, "Unknown result type for system variable");
    switch (k->result) {
        case rule::fixed: _result_type = k->type; break;
        // The type stays unset, so get_result_type reports k_undefined and a later call comes
        // through here again.
        case rule::none: break;
        case rule::schema: _result_type = _session.get_type_for(_collection.db, _collection.name, value(1)); break;
        case rule::widest:
            // With no arguments this stores k_undefined, which still counts as set, so a later
            // call will not try again.
            _result_type = get_hyb_result_type(args_begin(), args_end());
            // MIN and MAX read a condition as the number 1 or 0.
            if (k->group == kind_group::aggregate && _result_type == bsoncxx::type::k_bool) {
                // COALESCE and IFNULL follow the same rule but belong to the conditional group, so
                // over conditions they keep k_bool.
                _result_type = bsoncxx::type::k_int64;
            }
            break;
        case rule::widest_tail:
            // The condition of IF is left out, or its k_bool would compete with the types of the
            // branches. With no arguments std::next would step past the end, hence the test.
            if (!_args.empty()) _result_type = get_hyb_result_type(std::next(args_begin()), args_end());
            break;
        case rule::window: {
            // The type comes from this switch and not from the table row of the wrapped function.
            // A type changed in that row has no effect on the windowed form, so both places need
            // attention.
            type f = _window_spec._window_function_type;
            switch (f) {
                case type::AGG_SUM:
                case type::AGG_AVG:
                case type::AGG_MIN:
                case type::AGG_MAX:
                case type::AGG_STD:
                case type::AGG_STD_SAMP:
                case type::AGG_VARIANCE:
                case type::AGG_VARIANCE_SAMP:
                case type::AGG_ROW_NUMBER:
                case type::AGG_PERCENT_RANK:
                case type::AGG_CUME_DIST: _result_type = bsoncxx::type::k_double; break;
                case type::AGG_COUNT:
                case type::AGG_COUNT_DISTINCT:
                case type::AGG_RANK:
                case type::AGG_DENSE_RANK: _result_type = bsoncxx::type::k_int64; break;
                case type::AGG_GROUP_CONCAT:
                // These two take the widest type among the window node's own arguments, so their
                // type can differ from one query to the next.
                case type::AGG_NTILE: _result_type = get_hyb_result_type(args_begin(), args_end()); break;
                default: break;
            }
            break;
        }
        case rule::forbidden: break;
    }
}

bool expr::is_type_window_agg() const { return _clauses.test(WINDOW) && is_type_agg(); }
bool expr::is_null() const { return _type == type::NNULL; }
// The null-safe equality has no kind of its own: it is FUNC_EQ with a mark in _detail. Its table
// row is the one of plain =, which says three_valued and strict, so code that relies on the traits
// has to ask this as well.
bool expr::null_safe() const { return _type == type::FUNC_EQ && _detail == null_safe_detail; }
bool expr::is_cast_date_type() const {
    // CAST_TIME is included though its row is not marked as a date value, so this is not the same
    // question as date_valued.
    return _type == type::CAST_DATE || _type == type::CAST_DATETIME || _type == type::CAST_TIME;
}

namespace {

// Whether a STR_TO_DATE format names parts of a day and none of a time: MySQL's result is
// then a DATE, else a DATETIME (or a TIME).
bool date_only_format(std::string_view format) {
    bool day = false;
    // The bound i + 1 leaves out a lone % at the end, which has no specifier after it. "%Y-%m-%d"
    // gives true and "%Y-%m-%d %H" gives false.
    for (std::size_t i = 0; i + 1 < format.size(); ++i) {
        if (format[i] != '%') continue;
        // Moving i on consumes the specifier, so that in "%%H" the second % does not start a new
        // one and the H is plain text.
        const char specifier = format[++i];
        // One time part settles the answer whatever day parts surround it, so the scan can stop.
        // Only the absence of time parts needs the full scan.
        if (std::string_view("fHhIiklprSsT").find(specifier) != std::string_view::npos) return false;
        if (std::string_view("abcDdejMmUuVvWwXxYy").find(specifier) != std::string_view::npos) day = true;
    }
    // A format with no specifiers at all names no day either and gives false.
    return day;
}

}  // namespace

bool expr::is_day_only() const {
    const auto day_only = [](const const_pointer& a) { return a->is_day_only(); };
    // A literal NULL does not spoil a day, but it does not make one. That is why the cases below
    // also ask for at least one real day: COALESCE(NULL, NULL) is not day-only.
    const auto day_or_null = [](const const_pointer& a) { return a->is_day_only() || a->is_null(); };
    switch (_type) {
        case type::FIELD:
        // A column cannot tell from its arguments, so it answers with the flag that as_type
        // records.
        case type::REF: return _day_only;
        case type::CAST_DATE: return true;
        case type::DT_STR_TO_DATE:
            // Only a literal format can be read at this point. If the format is a column or an
            // expression, the result may have a time part, and the answer is false.
            return _args.size() == 2 && _args[1]->get_type() == type::STRING &&
                   date_only_format(_args[1]->value_view());
        // A day moved by whole days, months or years is a day.
        case type::DT_ADD_YEAR:
        case type::DT_ADD_QUARTER:
        case type::DT_ADD_MONTH:
        case type::DT_ADD_WEEK:
        case type::DT_ADD_DAY:
        // The result is a day only if the start is one: a DATETIME moved by a month keeps its
        // time. Units such as DT_ADD_HOUR fall to the default, since they can bring in a time of
        // day.
        case type::DT_ADD_YEAR_MONTH: return !_args.empty() && _args[0]->is_day_only();
        case type::AGG_MIN:
        case type::AGG_MAX: return !_args.empty() && _args[0]->is_day_only();
        // One of its values: a day when every value is one (or NULL).
        case type::HYB_COALESCE:
        case type::HYB_IFNULL:
            // COALESCE(d, NULL) over a DATE column d is a day; COALESCE(d, 'x') is not, because
            // the text fails the second test.
            return std::any_of(_args.begin(), _args.end(), day_only) &&
                   std::all_of(_args.begin(), _args.end(), day_or_null);
        case type::HYB_IF:
            // The range starts at the second argument to skip the condition, and the size is
            // tested first so that the step is valid.
            return _args.size() == 3 && std::any_of(_args.begin() + 1, _args.end(), day_only) &&
                   std::all_of(_args.begin() + 1, _args.end(), day_or_null);
        default: return false;
    }
}

bool is_integral(const expr& e) {
    switch (e.get_result_type()) {
        case bsoncxx::type::k_int32:
        case bsoncxx::type::k_int64:
        case bsoncxx::type::k_bool: return true;
        default: break;
    }
    // The result type alone is not enough, since a row that keeps whole numbers may still be typed
    // k_double. The question then goes down to the arguments, and a single one that is not
    // integral makes the answer false.
    return traits(e.get_type()).keeps_whole &&
           std::all_of(e.args_begin(), e.args_end(), [](const expr::const_pointer& a) { return is_integral(*a); });
}

namespace {

// MySQL's largest scale of a DECIMAL, and the decimals from which a double is shown in its
// shortest text.
constexpr unsigned max_decimal_scale = 38;
// capped drops the decimals of a double from this number on, while an exact value is cut at
// max_decimal_scale instead.
constexpr unsigned floating_decimals = 31;
// The decimals a quotient adds to its dividend's: MySQL's div_precision_increment.
constexpr unsigned quotient_decimals = 4;

// The form of a value made of `forms` by + - % or a choice among them: exact when all are,
// with the most decimals.
number_form widest_form(const std::vector<number_form>& forms) {
    // The start value is exact with no decimals, so an empty list would pass for an integer. The
    // callers therefore test for emptiness first.
    number_form out{true, 0u};
    for (const auto& f : forms) {
        out.exact = out.exact && f.exact;
        // One form with unknown decimals makes the total unknown, and it stays so for the forms
        // that follow. Exact forms of 2 and 4 decimals give exact 4; exact 2 with a double of
        // unknown decimals gives neither exactness nor a count.
        if (!f.decimals || !out.decimals)
            out.decimals.reset();
        else
            out.decimals = std::max(*out.decimals, *f.decimals);
    }
    return out;
}

// The value of an integer constant; none for anything else.
optional<long> integer_constant(const expr& e) {
    const auto value = e.bson();
    // A variable counts as constant even without a value, so both are tested. A value of another
    // type, such as the double 2.0, also gives none, which ROUND then treats as places it cannot
    // know.
    if (!e.is_constant() || !value) return {};
    if (value->type() == bt::k_int32) return value->get_int32().value;
    if (value->type() == bt::k_int64) return static_cast<long>(value->get_int64().value);
    return {};
}

// A double's decimals from `decimals`: its shortest text from MySQL's floating limit on.
number_form capped(bool exact, unsigned decimals) {
    // An exact 40 becomes 38. For a double, 30 stays 30 and 31 becomes unknown, so the two
    // branches limit in different ways and cannot be merged.
    if (exact) return {true, std::min(decimals, max_decimal_scale)};
    if (decimals >= floating_decimals) return {false, {}};
    return {false, decimals};
}

}  // namespace

number_form form_of(const expr& e) {
    // The order of these tests matters: an integral value has no decimals whatever the rule of its
    // kind says, and a scale recorded on the node then goes before one computed from the
    // arguments.
    if (is_integral(e)) return {true, 0u};
    if (e.decimal_scale()) return {true, *e.decimal_scale()};
    const kind_traits& k = traits(e.get_type());
    std::vector<number_form> forms;
    if (k.result == rule::widest || k.result == rule::widest_tail) {
        for (const expr* a : results_of(e)) {
            // A literal NULL branch has no decimals of its own and would make the whole result
            // unknown. IFNULL(NULL, 1.25) thus keeps the form of 1.25, while a choice among NULLs
            // alone leaves the list empty.
            if (!a->is_null()) forms.push_back(form_of(*a));
        }
    } else {
        for (auto it = e.args_begin(); it != e.args_end(); ++it) forms.push_back(form_of(**it));
    }
    switch (k.scale) {
        // CAST_SIGNED is typed k_double, so is_integral does not recognise it, and its lack of
        // decimals has to be stated here.
        case sr::whole: return {true, 0u};
        // A cast with a declared scale has normally returned already through decimal_scale. This
        // is the fallback: exact, with as many decimals as the argument has.
        case sr::converted: return {true, forms.empty() ? optional<unsigned>{} : forms.front().decimals};
        case sr::widest: return forms.empty() ? number_form{} : widest_form(forms);
        case sr::summed: {
            if (forms.empty()) return {};
            const number_form widest = widest_form(forms);
            // This return also protects the sum below: widest_form clears its decimals as soon as
            // one form lacks them, so past this point each form can be dereferenced.
            if (!widest.decimals) return widest;
            // Only exact factors add up their decimals; a product with a double in it keeps the
            // larger count.
            if (!widest.exact) return widest;
            unsigned sum = 0;
            for (const auto& f : forms) sum += *f.decimals;
            // 1.25 * 0.5 has 2 + 1 = 3 decimals. Two factors with 20 each would make 40 and are
            // held at 38.
            return capped(true, sum);
        }
        // MySQL's exact quotient (and average) has the dividend's decimals and four more
        // (div_precision_increment); a double's stays a double.
        case sr::divided: {
            if (forms.empty() || !widest_form(forms).exact) return {};
            // The divisor's decimals do not count: 7 / 2 gets 0 + 4 = 4 and 1.25 / 3 gets 2 + 4 =
            // 6. An exact dividend of unknown decimals is taken as having none.
            return capped(true, forms.front().decimals.value_or(0) + quotient_decimals);
        }
        case sr::rounded: {
            if (forms.empty()) return {};
            // ROUND(x) without places means 0 places, which differs from places that are given but
            // not constant: those leave the decimals unknown and keep just the exactness.
            const auto places = e.arg_count() > 1 ? integer_constant(*e.arg(1)) : optional<long>{0};
            if (!places) return {forms.front().exact, {}};
            // An integer stays one to any places; a DECIMAL or a double takes the places asked.
            if (is_integral(*e.arg(0))) return {true, 0u};
            // Negative places round to the left of the point and leave no decimals, so
            // ROUND(123.4, -1) has 0. Larger requests stop at 30, so ROUND(x, 50) has 30; that is
            // just under the floating limit, so a rounded double keeps its count in capped.
            const unsigned decimals = *places > 0 ? static_cast<unsigned>(std::min<long>(*places, 30)) : 0u;
            return capped(forms.front().exact, decimals);
        }
        // Kinds without a scale rule end here, and so does a DOUBLE literal with no recorded
        // scale: nothing is known, and nothing is claimed.
        default: return {};
    }
}

bool carries_quotient(const expr& e) {
    switch (traits(e.get_type()).scale) {
        case sr::divided: return true;
        case sr::widest:
        case sr::summed:
            // Sums, products and choices pass a quotient on, so one argument that carries it is
            // enough. Rounding and casts fall to the default and end the search: (a / b + 1) * c
            // carries a quotient, ROUND(a / b, 2) * c does not.
            return std::any_of(e.args_begin(), e.args_end(),
                               [](const expr::const_pointer& a) { return carries_quotient(*a); });
        default: return false;
    }
}

bool multiplies_quotient(const expr& e) {
    const auto any = [&](auto&& test) {
        return std::any_of(e.args_begin(), e.args_end(), [&](const expr::const_pointer& a) { return test(*a); });
    };
    switch (traits(e.get_type()).scale) {
        // Here the question changes: a product needs only an argument that carries a quotient, at
        // whatever depth carries_quotient can follow it. So (a / b) * c is true, while a / b alone
        // is false.
        case sr::summed: return any(carries_quotient);
        case sr::widest:
        // These kinds do not multiply, so they just look for such a product further down, as in 1
        // + (a / b) * 2.
        case sr::divided: return any(multiplies_quotient);
        default: return false;
    }
}

bool is_whole_quotient(const expr& e) {
    // Whole describes the operands, not the value: 7 / 2 qualifies although it is 3.5. The count
    // is tested before the arguments are touched.
    return e.get_type() == expr::type::OP_DIV && e.arg_count() == 2 && is_integral(*e.arg(0)) && is_integral(*e.arg(1));
}

bool is_number_or_truth(const expr& e) {
    const auto value = e.bson();
    // A constant is judged by the value it holds, because the table type can differ: a user
    // variable is typed k_int64 there but may hold a text. A constant without a value counts as
    // NULL and gives false.
    const bsoncxx::type t = e.is_constant() ? (value ? value->type() : bsoncxx::type::k_null) : e.get_result_type();
    return is_number_type(t) || t == bsoncxx::type::k_bool;
}

bool expr::date_valued() const {
    // A constant is settled by its stored value alone and never reaches the table, so a text
    // literal that looks like a date is not one.
    if (is_constant()) return _bson && _bson->type() == bsoncxx::type::k_date;
    if (traits(_type).date_value || get_result_type() == bsoncxx::type::k_date) return true;
    const auto results = results_of(*this);
    const auto date_or_null = [](const expr* a) { return a->is_null() || a->date_valued(); };
    // This tests only for a value that is not NULL. It is enough because all_of below has already
    // shown that such values are dates; used alone it would accept anything.
    const auto any_date = [](const expr* a) { return !a->is_null(); };
    // At least one date is required, and the rest must be dates or NULL. For a kind without
    // results all_of holds on the empty list, and any_of is what makes the answer false.
    return std::all_of(results.begin(), results.end(), date_or_null) &&
           std::any_of(results.begin(), results.end(), any_date);
}

bool expr::text_valued() const {
    // Literals are excluded along with other constants, and so are dates that are typed k_utf8 for
    // the client, such as CAST_DATE and NOW. The cases below rely on this having been done.
    if (is_constant() || get_result_type() != bsoncxx::type::k_utf8 || date_valued()) return false;
    const kind_traits& k = traits(_type);
    switch (k.result) {
        case rule::fixed: return reads_as_text(_type);
        case rule::schema:
            // A column absent from the schema is not vouched for as text even when its node is
            // typed k_utf8, and a REF never is.
            return _type == type::FIELD && _session.schema()->has_column(_collection.db, _collection.name, value(1));
        case rule::widest:
        case rule::widest_tail: {
            const auto results = results_of(*this);
            // One text result is enough, while date_valued wants all of them to agree, because the
            // type of the whole is already known to be k_utf8 here.
            return std::any_of(results.begin(), results.end(), [](const expr* a) { return a->text_valued(); });
        }
        default: return false;
    }
}

bool expr::is_constant() const {
    // A node with a stored value is constant whatever its kind, which also spares the table
    // lookup.
    if (_bson) return true;
    const kind_group group = traits(_type).group;
    // A variable is constant even before a value is known, so code that goes on to read the value
    // must test for it.
    return group == kind_group::constant || group == kind_group::variable;
}
bool expr::top_level_window() const { return _type == type::FUNC_WINDOW; }

std::ostream& operator<<(std::ostream& os, const expr::type& kind) {
    // A number outside the table prints nothing and leaves the stream usable, so logging a damaged
    // node cannot fail here as traits would.
    if (const kind_traits* k = info(kind)) os << k->display;
    return os;
}

}  // namespace tarnelsql::query

// The expression builder's entry point and its dispatch over the expression kinds.
#include <map>
#include <optional>
#include <vector>

#include "check.h"
#include "exception.h"
#include "projected.h"
#include "query/expr_kinds.h"
#include "stage/stage.h"
#include "utils/date.h"
#include "utils/text.h"

namespace tarnelsql::stage {

namespace {

using type = query::expr::type;

// Kinds written as {key: v(a0)}.
const std::map<type, const char*>& unary_operators() {
    // The map is built on the first call and shared by the later ones. As a function-local static
    // it does not depend on the order in which globals of other source files are initialised.
    static const std::map<type, const char*> table = {
        {type::CAST_CHAR, "$toString"}, {type::CAST_DATETIME, "$toDateTime"}, {type::CAST_DECIMAL, "$toNumber"},
        {type::DT_TO_DAYS, "$toDays"},  {type::STR_UPPER, "$toUpper"},        {type::STR_LOWER, "$toLower"},
        {type::STR_LENGTH, "$length"},
    };
    // Returning a reference is sound because the static table lives until the program ends; the
    // iterators that build_by_table takes from it stay valid for the same reason.
    return table;
}

// Date parts: {key: a0 as a date} or {key: a0 as a datetime}.
struct date_part {
    // The operator's key with its dollar sign, as it goes into the document.
    const char* key;
    // The conversion that a0 passes through before the operator reads it.
    const char* conversion;
};

// Hour, minute and second need the time of day, so their operand becomes a datetime, while the
// other parts need just the day. build_by_table looks here after build_number_date_part has
// declined the expression.
const std::map<type, date_part>& date_parts() {
    static const std::map<type, date_part> table = {
        {type::DT_DAYOFMONTH, {"$dayOfMonth", "$toDate"}},
        {type::DT_MONTH, {"$month", "$toDate"}},
        {type::DT_QUARTER, {"$quarter", "$toDate"}},
        {type::DT_YEAR, {"$year", "$toDate"}},
        {type::DT_DAYOFYEAR, {"$dayOfYear", "$toDate"}},
        {type::DT_DAYOFWEEK, {"$dayOfWeek", "$toDate"}},
        {type::DT_WEEK, {"$week", "$toDate"}},
        {type::DT_HOUR, {"$hour", "$toDateTime"}},
        {type::DT_MINUTE, {"$minute", "$toDateTime"}},
        {type::DT_SECOND, {"$second", "$toDateTime"}},
    };
    return table;
}

// The parts that MySQL reads from a time, not a date: a number there is hhmmss.
bool reads_time(type kind) {
    // DT_YEAR_MONTH is a compound unit too but is left out, since it reads a date alone. The units
    // that start at the day are included because they also hold an hour.
    switch (kind) {
        case type::DT_HOUR:
        case type::DT_MINUTE:
        case type::DT_SECOND:
        case type::DT_DAY_HOUR:
        case type::DT_DAY_MINUTE:
        case type::DT_DAY_SECOND:
        case type::DT_HOUR_MINUTE:
        case type::DT_HOUR_SECOND:
        case type::DT_MINUTE_SECOND: return true;
        default: return false;
    }
}

// Compound EXTRACT units and their date-format texts.
const std::map<type, const char*>& extract_formats() {
    // Each format runs its parts together without separators, largest first: for the 5th at 07:08,
    // DT_DAY_MINUTE gives the digits 050708.
    static const std::map<type, const char*> table = {
        {type::DT_YEAR_MONTH, "%Y%m"},     {type::DT_DAY_HOUR, "%d%H"},    {type::DT_DAY_MINUTE, "%d%H%M"},
        {type::DT_DAY_SECOND, "%d%H%M%S"}, {type::DT_HOUR_MINUTE, "%H%M"}, {type::DT_HOUR_SECOND, "%H%M%S"},
        {type::DT_MINUTE_SECOND, "%M%S"},
    };
    return table;
}

// TIMESTAMPDIFF has one expression kind for each unit, so the unit is recovered from the kind here
// and handed to build_timestamp_diff as a word.
const std::map<type, const char*>& timestamp_diff_units() {
    static const std::map<type, const char*> table = {
        {type::DT_TIMESTAMP_DIFF_SECOND, "SECOND"},   {type::DT_TIMESTAMP_DIFF_MINUTE, "MINUTE"},
        {type::DT_TIMESTAMP_DIFF_HOUR, "HOUR"},       {type::DT_TIMESTAMP_DIFF_DAY, "DAY"},
        {type::DT_TIMESTAMP_DIFF_WEEK, "WEEK"},       {type::DT_TIMESTAMP_DIFF_MONTH, "MONTH"},
        {type::DT_TIMESTAMP_DIFF_QUARTER, "QUARTER"}, {type::DT_TIMESTAMP_DIFF_YEAR, "YEAR"},
    };
    return table;
}

// Nodes that the operand writers handle and that must not reach the dispatch.
const std::map<type, const char*>& refused_operands() {
    // Constants and fields are values and have no operator key of their own, so append_kvp writes
    // them beside the key of their parent. A kind found here was passed to the dispatch directly,
    // and the text says which sort of operand it was.
    static const std::map<type, const char*> table = {
        {type::STR_LEFT, "cannot handle LEFT in an expression"},
        {type::FIELD, "cannot handle field type in an expression"},
        {type::REF, "cannot handle field ref in an expression"},
        {type::INT, "cannot handle constant type in an expression"},
        {type::BOOL, "cannot handle constant type in an expression"},
        {type::STRING, "cannot handle constant type in an expression"},
        {type::DOUBLE, "cannot handle constant type in an expression"},
        {type::NNULL, "cannot handle constant type in an expression"},
        {type::DATABASE, "cannot handle constant type in an expression"},
        {type::USER, "cannot handle constant type in an expression"},
        {type::CURRENT_USER, "cannot handle constant type in an expression"},
        {type::CONNECTION_ID, "cannot handle constant type in an expression"},
        {type::FUNC_USERVAR, "cannot handle user var in an expression"},
        {type::FUNC_SYSVAR, "cannot handle system var in an expression"},
    };
    return table;
}

}  // namespace

// Operands come back here through append_kvp while their parent is still being built. The level
// tells the two cases apart: above zero the call is nested and keeps the mode that the outermost
// call chose, so a filter gets at most one $expr, around the whole expression.
void stage::build_expr(sub_document doc, const query::expr& exp) {
    if (_build_expr_level > 0) {
        build_expr_inner(doc, exp);
        return;
    }
    if (is_query()) {
        // In a query stage the same expression may be written in the query language or as a
        // pipeline expression. The answer depends on _projected, so the fields that earlier stages
        // projected must be known by now.
        const bool query_operator = exp.is_query_operator(_projected);
        // The flag has to be set before the inner build, which reads it to choose the treatment of
        // NULL and, through reads_as_path, the quoting of texts that start with a dollar sign.
        _projection_expr = !query_operator;
        if (query_operator) {
            build_expr_inner(doc, exp);
        } else {
            // The query language takes pipeline operators only inside $expr, so a condition such
            // as a + 1 = b is wrapped as a whole.
            doc.append(
                bsoncxx::builder::basic::kvp("$expr", [&](sub_document inner) { build_expr_inner(inner, exp); }));
        }
    } else {
        // Outside a query stage there is no query language to choose, and the expression is
        // written without a wrapper.
        _projection_expr = true;
        build_expr_inner(doc, exp);
    }
    // The flag describes the build in progress, so it goes back to false once the outermost
    // expression is written. Nested calls return earlier and leave it alone.
    _projection_expr = false;
}

// Picks the wrapper that the expression's NULL behaviour calls for, then has the kind written. The
// three-valued test comes before the null guard, so a kind with both traits gets the guard only
// where the first test does not apply, as in the query language.
void stage::build_expr_inner(sub_document ret, const query::expr& exp) {
    using bsoncxx::builder::basic::kvp;
    // From here on build_expr treats the operands as nested. The outermost expression is built at
    // level 1, which the casts to date and time use to recognise a whole output field.
    ++_build_expr_level;
    const type kind = exp.get_type();

    if (kind == type::FUNC_WINDOW) {
        // A window function is computed by the window stage and read from its field; one
        // that the window stage does not compute (ORDER BY, beside GROUP BY) has no value.
        throw cannot_translate("Window function cannot be built directly");
    }
    // With a NULL in a, the SQL value of a = 1 is NULL, but $eq gives false. That matters where
    // the value is output or used further, so the test is limited to pipeline expressions and to
    // operands that can in fact be unknown.
    if (_projection_expr && query::traits(kind).three_valued && may_be_unknown(exp)) {
        // The backend's operator answers true or false where SQL's answer is NULL.
        write_condition_value(ret, exp, bsoncxx::types::value(bsoncxx::types::b_bool{true}),
                              bsoncxx::types::value(bsoncxx::types::b_bool{false}));
    } else if (query::traits(kind).null_guard) {
        build_null_guard(ret, exp);
    } else {
        build_by_kind(ret, exp);
    }
    // Pairs with the increment above; at zero the next build_expr call is again an outermost one.
    --_build_expr_level;
}

// Makes the result NULL when an argument is NULL. For a function of a column a and the constant 2
// it writes a $cond that tests a alone, gives null if the test holds and the plain operator
// otherwise.
void stage::build_null_guard(sub_document ret, const query::expr& exp) {
    using bsoncxx::builder::basic::kvp;
    std::vector<query::expr::const_iterator> nullable;
    for (auto it = exp.args_begin(); it != exp.args_end(); ++it) {
        // One literal NULL settles the result, whatever the other arguments hold. Nothing has been
        // written to ret at this point, so returning from inside the loop leaves a complete
        // document; $literal supplies the key that a document needs.
        if ((*it)->is_null()) return ret.append(kvp("$literal", bsoncxx::types::b_null{}));
        // A constant that passed the line above is not NULL and needs no test at run time.
        // Iterators are kept because write_null_test takes its operand in that form.
        if (!(*it)->is_constant()) nullable.push_back(it);
    }
    // With constants alone there is nothing to test, and an empty $or would turn the $cond into a
    // needless wrapper.
    if (nullable.empty()) return build_by_kind(ret, exp);
    const auto test = [&](sub_document doc) {
        // One operand needs no $or around its test.
        if (nullable.size() == 1) return write_null_test(doc, nullable.front(), true);
        doc.append(kvp("$or", [&](sub_array any) {
            for (const auto it : nullable) any.append([&](sub_document one) { write_null_test(one, it, true); });
        }));
    };
    // The array form of $cond is positional: test, value if true, value if false. The last branch
    // calls build_by_kind and not build_expr_inner, which would add the guard again without end.
    ret.append(kvp("$cond", [&](sub_array cond) {
        cond.append(test);
        cond.append(bsoncxx::types::b_null{});
        cond.append([&](sub_document value) { build_by_kind(value, exp); });
    }));
}

// Writes the operator itself, without regard to the NULL wrapping that build_expr_inner has
// already chosen. Kinds that need more than a key and an operand have a case here; the rest go to
// build_by_table.
void stage::build_by_kind(sub_document ret, const query::expr& exp) {
    using bsoncxx::builder::basic::kvp;
    const type kind = exp.get_type();
    // Comparisons are recognised by their group, so they need no cases in the switch below.
    if (query::traits(kind).group == query::kind_group::comparison) return build_comparison(ret, exp);
    switch (kind) {
        case type::FUNC_NOT: build_not(ret, exp); break;
        case type::ISTRUE:
        case type::ISNOTTRUE:
        case type::ISFALSE:
        case type::ISNOTFALSE: build_truth_test(ret, exp); break;
        case type::FUNC_ISNULL:
        case type::FUNC_ISNOTNULL: write_null_test(ret, exp.args_begin(), kind == type::FUNC_ISNULL); break;
        case type::FUNC_BETWEEN: build_between(ret, exp, false); break;
        case type::FUNC_NOT_BETWEEN: build_between(ret, exp, true); break;
        case type::FUNC_UNKNOWN:
        case type::COND_UNKNOWN: throw operator_not_implemented(exp.get_name(), "");
        case type::COND_AND:
        case type::COND_OR:
        case type::OP_ADD:
        case type::OP_SUB:
        case type::OP_MUL:
        case type::OP_DIV:
        case type::OP_MOD: build_arithmetic(ret, exp); break;
        case type::FUNC_ROUND:
            // A ROUND that carries a decimal limit is written as a cast to decimal instead of a
            // rounding.
            if (exp.decimal_limit()) {
                build_decimal_cast(ret, exp);
                break;
            }
            build_round(ret, exp);
            break;
        case type::FUNC_TRUNCATE: build_round(ret, exp); break;
        case type::DT_TIME_DIFF:
        case type::STR_CONCAT: append_func_args(ret, exp); break;
        case type::FUNC_SQRT: build_sqrt(ret, exp); break;
        case type::AGG_COUNT: build_agg_count(ret, exp); break;
        case type::AGG_COUNT_DISTINCT: build_count_distinct(ret, exp); break;
        case type::AGG_SUM:
        case type::AGG_AVG:
        case type::AGG_MIN:
        case type::AGG_MAX:
        case type::AGG_STD:
        case type::AGG_STD_SAMP:
        case type::AGG_VARIANCE:
        case type::AGG_VARIANCE_SAMP:
        case type::AGG_GROUP_CONCAT:
        case type::AGG_NTILE: build_aggregation_function(ret, exp); break;
        case type::AGG_ROW_NUMBER:
        case type::AGG_RANK:
        case type::AGG_DENSE_RANK:
        case type::AGG_PERCENT_RANK:
        // The ranking functions have no argument in SQL, but a key needs a value, so 0 takes its
        // place.
        case type::AGG_CUME_DIST: ret.append(kvp(func_name(exp), 0)); break;
        case type::FUNC_NEG:
            // The negative is a product: for 5 the operands are -1 and 5, giving -5. append_number
            // puts the operand into the array as a number.
            ret.append(kvp("$mul", [&](sub_array arr) {
                arr.append(static_cast<long long>(-1));
                append_number(arr, exp.args_begin());
            }));
            break;
        case type::CAST_DATE:
        case type::CAST_TIME: {
            const bool date = kind == type::CAST_DATE;
            const char* conversion = date ? "$toDate" : "$toTime";
            // A number is read as the digits of a date; of a time it is read otherwise.
            const auto convert = [&](sub_document doc) {
                if (date) return append_converted_date(doc, conversion, *exp.arg(0));
                append_kvp(doc, conversion, *exp.arg(0));
            };
            // Level 1 means that the cast is the whole field. In DAY(CAST(x AS DATE)) the cast is
            // at level 2 and stays a date, because the function around it has to read one.
            if (_step == step::project && _build_expr_level == 1 && !_output_keeps_dates) {
                // A whole output field: the server formats it as text.
                ret.append(kvp("$dateToString", [&](sub_document inner) {
                    inner.append(kvp("date", convert));
                    inner.append(kvp("format", date ? "%Y-%m-%d" : "%H:%M:%S"));
                }));
            } else {
                convert(ret);
            }
            break;
        }
        case type::FUNC_COLLATE: {
            // A collation changes no value: the text is written as it is.
            const auto operand = exp.arg(0);
            // These operands are bare values and cannot fill ret by themselves, so $toString gives
            // them a key. Any other operand writes its own operator straight into ret.
            if (operand->is_field() || operand->is_constant() || _projected.exists(*operand)) {
                append_kvp(ret, "$toString", *operand);
            } else {
                build_expr(ret, *operand);
            }
            break;
        }
        case type::DT_DATEFORMAT: build_date_format(ret, exp); break;
        case type::DT_STR_TO_DATE:
            ret.append(kvp("$stringToDate", [&](sub_document inner) {
                // STR_TO_DATE takes the text first and the format second, hence the crossed
                // argument numbers.
                append_kvp(inner, "format", *exp.arg(1));
                append_kvp(inner, "date", *exp.arg(0));
            }));
            break;
        case type::DT_CURDATE: ret.append(kvp("$currentDateString", utils::tz())); break;
        case type::DT_CURTIME: ret.append(kvp("$currentTimeString", utils::tz())); break;
        case type::DT_NOW: ret.append(kvp(func_name(exp), utils::tz())); break;
        // The UTC kinds share the operators of the local ones and pass 0 where those pass
        // utils::tz().
        case type::DT_UTC_DATE: ret.append(kvp("$currentDateString", 0)); break;
        case type::DT_UTC_TIME: ret.append(kvp("$currentTimeString", 0)); break;
        case type::DT_UTC_TIMESTAMP: ret.append(kvp("$now", 0)); break;
        case type::DT_ADD_SECOND:
        case type::DT_ADD_WEEK:
        case type::DT_ADD_DAY:
        case type::DT_ADD_HOUR:
        case type::DT_ADD_MINUTE: build_date_add_ms(ret, exp); break;
        // The last argument is the number of months in one unit, so that years, quarters and
        // months share a builder: an interval of 2 quarters is 2 * 3 = 6 months.
        case type::DT_ADD_YEAR: build_date_add_month(ret, exp, 12); break;
        case type::DT_ADD_QUARTER: build_date_add_month(ret, exp, 3); break;
        case type::DT_ADD_MONTH: build_date_add_month(ret, exp, 1); break;
        case type::DT_ADD_YEAR_MONTH: build_date_add_year_month(ret, exp); break;
        case type::CAST_SIGNED: build_cast_signed(ret, exp); break;
        case type::STR_RIGHT: build_right(ret, exp); break;
        case type::STR_RTRIM:
        case type::STR_LTRIM:
        case type::STR_TRIM:
            // The count is checked first because args_begin() of an empty list has no operand to
            // read.
            QL_CHECK(exp.arg_count() != 0, func_name(exp) + " with no arguments");
            append_text_kvp(ret,
                            kind == type::STR_TRIM    ? "$trim"
                            : kind == type::STR_LTRIM ? "$ltrim"
                                                      : "$rtrim",
                            exp.args_begin());
            break;
        case type::FUNC_IN:
        case type::FUNC_NIN: build_in(ret, exp); break;
        case type::SUBSELECT: build_subselect(ret, exp, "$in"); break;
        // An asterisk has no value of its own; ret stays empty.
        case type::ASTERISK: break;
        case type::FUNC_LIKE: build_regex(ret, exp); break;
        case type::FUNC_NOT_LIKE: build_regex_not(ret, exp); break;
        case type::STR_SUBSTR: build_substr(ret, exp); break;
        case type::STR_LOCATE: build_locate(ret, exp); break;
        case type::HYB_IF:
        case type::HYB_CASE: build_case(ret, exp); break;
        case type::HYB_IFNULL:
        case type::HYB_COALESCE: build_coalesce(ret, exp); break;
        default: build_by_table(ret, exp); break;
    }
}

// Tries the tables from the strictest rule to the most general. The two tests for numbers must
// precede the date_parts lookup, which would otherwise take a numeric operand and convert it as an
// ordinary date.
void stage::build_by_table(sub_document ret, const query::expr& exp) {
    const type kind = exp.get_type();
    const auto refused = refused_operands().find(kind);
    QL_CHECK(refused == refused_operands().end(), refused->second);
    if (const auto unary = unary_operators().find(kind); unary != unary_operators().end()) {
        // CAST(x AS CHAR) of a number or date is MySQL's text of it.
        if (kind == type::CAST_CHAR && needs_text(*exp.arg(0))) return write_text(ret, exp.args_begin());
        if (reads_text(exp)) return append_text_kvp(ret, unary->second, exp.args_begin());
        // CAST AS DATETIME and TO_DAYS read a number as the digits of a date.
        if (kind == type::CAST_DATETIME || kind == type::DT_TO_DAYS) {
            const number_reading reading =
                exp.compared_date() ? number_reading::compared : number_reading::whole_seconds;
            return append_converted_date(ret, unary->second, *exp.arg(0), reading);
        }
        append_kvp(ret, unary->second, *exp.arg(0));
    } else if (reads_time(kind) && query::is_number_or_truth(*exp.arg(0))) {
        // MySQL reads 10203 as 01:02:03 and answers 1 for its hour, whereas the date conversions
        // read a number as the digits of a date. Refusing it avoids a wrong answer.
        throw not_supported("HOUR, MINUTE and SECOND of a number (read by MySQL as a time of day)");
    } else if (build_number_date_part(ret, exp)) {
        // The part is already in ret. When the call returns false it has written nothing, so the
        // lookups below start from an empty document.
        return;
    } else if (const auto part = date_parts().find(kind); part != date_parts().end()) {
        append_date_kvp(ret, part->second.key, *exp.arg(0), part->second.conversion);
    } else if (const auto format = extract_formats().find(kind); format != extract_formats().end()) {
        build_extract(ret, *exp.arg(0), format->second);
    } else if (const auto unit = timestamp_diff_units().find(kind); unit != timestamp_diff_units().end()) {
        build_timestamp_diff(ret, exp, unit->second);
    }
    // Kinds outside the tables write nothing.
}

// Gives the operator's key. A pipeline word in the kind's traits takes precedence over the
// expression's own name, and neither of them carries the dollar sign.
std::string stage::func_name(const query::expr& e) const {
    // Operands are written by append_kvp and append_args, never as an operator.
    QL_CHECK(!e.is_constant(), "constant as a function");
    QL_CHECK(!e.is_field(), "field as a function");
    if (const char* word = query::traits(e.get_type()).pipeline_word) return std::string("$") + word;
    return "$" + e.func_name();
}

// In a pipeline expression the text $5 would be taken as the field named 5. In the query language
// a text is a plain value, so nothing there needs quoting.
bool stage::reads_as_path(const bsoncxx::types::value& value) const {
    if (!_projection_expr && is_query()) return false;
    if (value.type() != bsoncxx::type::k_utf8) return false;
    const auto text = value.get_utf8().value;
    // The emptiness test comes first because an empty text has no first character to look at.
    return !text.empty() && text[0] == '$';
}

// Writes key with e as its value, in the shortest form that e allows: a constant in place, a field
// or projected expression as a reference, and anything else as a nested document.
void stage::append_kvp(sub_document document, const std::string& key, const query::expr& e) {
    using bsoncxx::builder::basic::kvp;
    // A constant first: an equal constant that an earlier stage projected is another column.
    if (e.is_constant()) {
        // The constant's own value is read in place; only a text without one is made here.
        std::optional<bsoncxx::types::value> text;
        if (!e.bson()) text.emplace(bsoncxx::types::b_utf8{e.value(0)});
        const bsoncxx::types::value& value = e.bson() ? *e.bson() : *text;
        // Under the key $literal the value is already quoted; a second $literal would make the
        // inner document itself the value.
        if (key != "$literal" && reads_as_path(value)) {
            document.append(kvp(key, [&](sub_document literal) { literal.append(kvp("$literal", value)); }));
        } else {
            document.append(kvp(key, value));
        }
    } else if (e.is_field() || _projected.exists(e)) {
        check_field_name(e);
        document.append(kvp(key, _projected.rh(e)));
    } else {
        // While a parent is being built the level is above zero, so this nested call adds no
        // $expr.
        document.append(kvp(key, [&](sub_document inner) { build_expr(inner, e); }));
    }
}

}  // namespace tarnelsql::stage

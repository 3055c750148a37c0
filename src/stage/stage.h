#pragma once
// Base of every stage builder: the step it builds, the tree, the picker and the
// projected-name map it works with, and the operations that turn expression nodes into
// the server's query operators or aggregation expressions.
#include <cstddef>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "bsoncxx/array.h"
#include "bsoncxx/builder.h"
#include "mongocxx/pipeline.h"
#include "query/expr.h"
#include "query/expr_kinds.h"
#include "stage/step.h"

namespace tarnelsql {

class projected;

namespace query {
class tree;
}

namespace stage {

class picker;

// Columns that may be NULL or missing where a condition reads them: those of the LEFT
// JOINed `tables`, and the identity keys of the `columns` that aggregation-form conditions read.
struct absent_columns {
    std::set<std::string> tables;
    std::set<std::string> columns;
};

// MySQL's text of a double constant (10.0, 1e20): none for another value, or a number too
// large to write with its decimals.
optional<std::string> number_constant_text(const query::expr& e);

// Refuses a value MySQL writes into a text with digits the pipeline cannot compute: a
// quotient other than one of two integers, an average, or a value computed from one.
void check_stored_text(const query::expr& e);

class stage {
public:
    using sub_document = bsoncxx::builder::basic::sub_document;
    using sub_array = bsoncxx::builder::basic::sub_array;

    // Builds the stage's document or documents once.
    virtual stage& build() = 0;
    // Appends what build() made; nothing when it made nothing.
    virtual void append_to(mongocxx::pipeline& pipeline) = 0;

    // Aggregates; the window stage writes its own forms.
    virtual void build_aggregation_function(sub_document doc, const query::expr& e);
    virtual void build_agg_count(sub_document doc, const query::expr& e);
    virtual void build_count_distinct(sub_document doc, const query::expr& e);

    std::string to_string() const;
    bool is_match() const;
    bool is_query() const;

    // Refuses a name that would become a key or a "$" reference when it begins with "$"
    // (it would read as an operator or a system variable), holds a NUL, is empty or is no
    // UTF-8 (utils/names.h).
    static void check_name(std::string_view name);
    // check_name for each dotted part of a key or path a stage writes.
    static void check_path(std::string_view path);
    // The field path under which the value of `expr` is read.
    std::string lh(const query::expr& expr) const;
    // lh of the first argument that is a field, a reference or already projected.
    std::string arg_lh(const query::expr& expr) const;
    // The output field name of the select item at `position`: the alias when writing an
    // output collection or inside a derived table, else "_" and four digits.
    std::string build_field_name(std::string current_name, int position, bool is_subquery) const;

    // --- dispatch and operators ---------------------------------------------------------

    // Writes `exp` in query form or aggregation form, as the step and nesting decide.
    void build_expr(sub_document doc, const query::expr& exp);
    // Writes `exp` by its kind, NULL first where its kind's operator would not make it NULL.
    void build_expr_inner(sub_document ret, const query::expr& exp);
    // Writes `exp` by its kind alone.
    void build_by_kind(sub_document ret, const query::expr& exp);
    // {"$cond": [an argument is NULL, null, `exp`]} for the kinds whose operator makes an
    // empty text of a NULL argument.
    void build_null_guard(sub_document ret, const query::expr& exp);
    // The kinds the tables of operator words write (and those refused as operands), none of
    // which build_expr_inner's own cases name.
    void build_by_table(sub_document ret, const query::expr& exp);
    // "$" + the operator word of the kind.
    std::string func_name(const query::expr& e) const;
    // `key` with the value of the operand `e`: "$path", a constant's value or a document.
    void append_kvp(sub_document document, const std::string& key, const query::expr& e);
    // DAY, MONTH, YEAR, QUARTER and EXTRACT(YEAR_MONTH) of a number, read from its digits as
    // MySQL reads them, a zero month or day and the zero date (0) included. False, writing
    // nothing, for another kind or an operand that is no number.
    bool build_number_date_part(sub_document ret, const query::expr& exp);
    // A compound EXTRACT unit: the formatted date read as one integer.
    void build_extract(sub_document ret, const query::expr& e, const std::string& format);

    // --- arguments, comparisons, logic, IN, BETWEEN, subqueries --------------------------

    void append_args(sub_array arr, query::expr::const_iterator begin, query::expr::const_iterator end);
    void append_arg(sub_array arr, query::expr::const_iterator it);
    void append_func_args(sub_document doc, const query::expr& e);
    // An arithmetic operator over its arguments; a division or MOD by zero is NULL, as in
    // MySQL, where the server would fail the command.
    void build_arithmetic(sub_document doc, const query::expr& e);
    // SQRT, NULL for a negative number.
    void build_sqrt(sub_document doc, const query::expr& e);
    // The rounding of a CAST AS DECIMAL(m, d), clipped to the type's largest magnitude; NULL stays NULL.
    void build_decimal_cast(sub_document doc, const query::expr& e);
    // ROUND(x, d) and TRUNCATE(x, d) as MySQL computes them: an exact number (an integer or
    // a DECIMAL) on its decimal digits, half away from zero; a double on its binary value,
    // half to even (rint). A result of zero has no sign.
    void build_round(sub_document doc, const query::expr& e);
    // The exact number at `it` rounded (or truncated) to `places` decimals on the shortest
    // decimal text of its double.
    void build_exact_round(sub_document doc, query::expr::const_iterator it, long places, bool truncate);
    void build_double_round(sub_document doc, query::expr::const_iterator it, long places, bool truncate);
    void build_logical(sub_document doc, const query::expr& e);
    void build_comparison(sub_document doc, const query::expr& e);
    void build_not(sub_document doc, const query::expr& e);
    void build_in(sub_document doc, const query::expr& e);
    // IN and NOT IN in aggregation form; a NULL in the list gives NULL where MySQL does.
    void build_in_list(sub_document doc, const query::expr& e);
    // The IN list after the tested value, without its NULL members, as one array.
    void append_list(sub_array arr, const query::expr& e);
    // The tested value of an IN list.
    void append_tested(sub_array arr, const query::expr& e);
    void build_between(sub_document doc, const query::expr& e, bool negate);
    // The "$inBetween" form of a date range; false when it does not apply.
    bool build_in_between(sub_document doc, const query::expr& e);
    // IS NULL (`is_null`) or IS NOT NULL of the value at `it` in aggregation form:
    // {"$lte": [v, null]} or {"$gt": [v, null]}. The server orders a missing field before
    // null, so both read it as NULL, as MySQL does; {"$eq": [v, null]} would not.
    void write_null_test(sub_document doc, query::expr::const_iterator it, bool is_null);
    void write_null_test(sub_document doc, const query::expr& value, bool is_null);
    // `func` is "$in" or "$nin": in aggregation form MySQL's TRUE, FALSE or NULL; in query
    // form (IN only) the rows where it is TRUE.
    void build_subselect(sub_document doc, const query::expr& e, const std::string& func);
    // The rows where x IN (subquery) is TRUE (`holds`) or FALSE, never NULL, as a condition
    // of the form being written.
    void append_subselect_truth(sub_document doc, const query::expr& e, bool holds);

    // --- array fields and conjunctions ---------------------------------------------------

    // Takes out of `exprs` the conditions that must hold for one element of an array of
    // subdocuments, grouped by array path.
    query::expr::map get_elem_match(query::expr::exprs& exprs, step sstep);
    void append_and(sub_document doc, const query::expr::exprs& exprs);
    void append_and_inner(sub_document doc, const query::expr::exprs& exprs);
    // A condition of a conjunction and the path of the field it compares with a constant
    // ("" for any other condition).
    struct keyed_condition {
        std::string key;
        std::size_t position;
        const query::expr* condition;
    };
    // The conditions by key, those of one key in the order given.
    std::vector<keyed_condition> group_exprs(const query::expr::exprs& exprs) const;
    // The members of the conditions with `prefix` cut from their keys; with an empty
    // prefix the operators of conditions on one field merged into one document.
    void append_elem_match_inner(sub_document doc, const query::expr::exprs& exprs, const std::string& prefix);
    // append_and for conditions tested after a LEFT JOIN: each is true only where SQL gives
    // true, a missing LEFT JOINed column being NULL (stage_outer_truth.cpp).
    // A join's selector reads one table's own documents: no LEFT JOINed column there.
    void append_and_present(sub_document doc, const query::expr::exprs& conditions, bool after_join = true);

    // --- patterns, conditionals and strings ----------------------------------------------

    // LIKE and NOT LIKE: a regular expression keyed by the field in query form, "$regex"
    // in aggregation form; the pattern must be a text constant.
    void build_regex(sub_document doc, const query::expr& e);
    void build_regex_not(sub_document doc, const query::expr& e);
    void build_regex_projection(sub_document doc, const query::expr& e, bool negate);
    // CASE and IF as nested "$cond".
    void build_case(sub_document doc, const query::expr& e);
    // A condition that IF or CASE WHEN reads, true only where SQL gives TRUE (never for NULL).
    void append_condition(sub_array arr, query::expr::const_iterator condition);
    // The "$cond" array of the WHEN at `when` and the THEN at `then`, the later branches
    // nested in its third element.
    bsoncxx::builder::basic::array build_case_array(const query::expr& parent,
                                                    optional<query::expr::const_iterator> operand,
                                                    optional<query::expr::const_iterator> else_result,
                                                    query::expr::const_iterator when, query::expr::const_iterator then,
                                                    query::expr::const_iterator end);
    // IFNULL and COALESCE as nested "$ifNull" over the arguments of `e` from `begin`.
    void build_coalesce(sub_document doc, const query::expr& e);
    void build_coalesce_inner(sub_array arr, const query::expr& e, query::expr::const_iterator begin);
    // SUBSTR, LEFT and RIGHT as "$substrCP" (SQL counts characters), LOCATE as 1 + "$instr".
    void build_substr(sub_document doc, const query::expr& e);
    void build_right(sub_document doc, const query::expr& e);
    void build_locate(sub_document doc, const query::expr& e);

protected:
    stage(step step, const query::tree& tree, picker& picker, projected& projected);
    // Stages are local objects of their own type, never deleted through the base.
    ~stage() = default;
    stage(const stage&) = default;
    stage(stage&&) = default;
    stage& operator=(const stage&) = delete;
    stage& operator=(stage&&) = delete;

    step _step;
    const query::tree& _tree;
    picker& _picker;
    projected& _projected;
    // true while an expression is written in aggregation form
    bool _projection_expr = false;
    // nesting depth of build_expr_inner; 0 between builds
    int _build_expr_level = 0;
    // A whole output field that is a date cast is written as a date, not as its text: the
    // target column of an INSERT ... SELECT holds dates.
    bool _output_keeps_dates = false;

    // Refuses a column path component or table alias that would become a key or a "$"
    // reference and begins with "$" or holds a NUL; nodes other than FIELD and REF pass.
    void check_field_name(const query::expr& e) const;
    // lh(e) after check_field_name(e).
    std::string checked_lh(const query::expr& e) const;
    // The operand at `it` where a number is read: a condition or a boolean becomes 1 or 0,
    // as MySQL reads it ({"$cond": [condition, 1, 0]}).
    // A text is read in each row by `how`: as a double, or as an integer for a position.
    void append_number(sub_array arr, query::expr::const_iterator it, query::number_arg how = query::number_arg::real);
    void append_number_kvp(sub_document doc, const std::string& key, query::expr::const_iterator it);
    // Whether `parent` reads its arguments as texts (its position arguments aside, which
    // its builder writes as numbers).
    bool reads_text(const query::expr& parent) const;
    // Whether `e` is a number, boolean, condition or date, whose text MySQL reads there.
    bool needs_text(const query::expr& e) const;
    // The operand at `it` where a text is read: a number, condition or date as MySQL's text
    // of it ("3", "1", "2021-03-04 00:00:00"), a text as it is.
    void append_text(sub_array arr, query::expr::const_iterator it);
    void append_text_kvp(sub_document doc, const std::string& key, query::expr::const_iterator it);
    // MySQL's text of the number at `it` where the backend's "$toString" writes another:
    // false, writing nothing, for an integer and a number without decimals.
    bool write_number_text(sub_document doc, query::expr::const_iterator it);
    // The number in "$$number" with `decimals` decimals, as MySQL writes a DECIMAL.
    void write_fixed_text(sub_document doc, unsigned decimals);
    // The double in "$$number" in MySQL's text of its shortest digits.
    void write_double_text(sub_document doc);
    // The quotient of integers `e` as MySQL writes it into a text: nine decimals, cut.
    void write_quotient_text(sub_document doc, const query::expr& e);
    // The operand at `it` as MySQL writes it into a text column: write_text(), but a quotient
    // of integers with its nine decimals; another quotient is refused (check_stored_text).
    void write_stored_text(sub_document doc, query::expr::const_iterator it);
    // {"$toString": ...} or {"$dateToString": ...} of the operand at `it`.
    void write_text(sub_document doc, query::expr::const_iterator it);
    // Whether the values [begin, end), compared with each other, are read as numbers, NULL
    // aside: a condition (or boolean) with another value, or a text with a number or a condition.
    bool compares_numbers(query::expr::const_iterator begin, query::expr::const_iterator end) const;
    // A result or argument of `parent` (CASE, IF, IFNULL, COALESCE): a condition becomes 1 or
    // 0 unless `parent` is itself a condition.
    void append_value(sub_array arr, query::expr::const_iterator it, const query::expr& parent);
    // Whether the argument at `it` of `parent` is read as a number (arithmetic, numeric
    // aggregates, a condition compared with a number).
    bool reads_number(const query::expr& parent, query::expr::const_iterator it) const;
    // Whether `e`, compared with `other`, is read as a number: a condition against anything
    // but a condition, a text against a number or a condition.
    bool compared_as_number(const query::expr& e, const query::expr& other) const;

    // The integer MySQL makes of a number with a fraction: an exact one rounded half away from
    // zero, a double half to even.
    void build_rounded_integer(sub_document ret, query::expr::const_iterator it);

private:
    // One operand as an array element (the rules of append_args).
    void append_operand(sub_array arr, const query::expr& a);
    // A text that begins with "$" would read as a field path or a variable in aggregation
    // form: such a constant is written as {"$literal": text} there.
    bool reads_as_path(const bsoncxx::types::value& value) const;
    void append_constant(sub_array arr, const bsoncxx::types::value& value);
    // CAST(x AS SIGNED) as a 64-bit integer: a number is rounded first, a text read as the
    // integer it begins with, a date as its digits, as MySQL does.
    void build_cast_signed(sub_document ret, const query::expr& exp);
    // The number MySQL reads at the start of the text `text`: the integer with `whole`, else
    // the double; 0 where it begins with none, NULL for NULL.
    void build_leading_number(sub_document ret, const query::expr& text, bool whole);
    void build_date_add_ms(sub_document ret, const query::expr& exp);
    // The amount of a DATE_ADD or DATE_SUB node, rounded to whole units except for SECOND.
    void append_interval_amount(sub_array arr, const query::expr& exp);
    void build_date_add_month(sub_document ret, const query::expr& exp, int factor);
    void build_date_add_year_month(sub_document ret, const query::expr& exp);
    void build_date_format(sub_document ret, const query::expr& exp);
    // DATE_FORMAT's date under the key "date": a date constant, a date cast or "$toDateTime".
    void append_format_date(sub_document doc, const query::expr& date);
    void build_timestamp_diff(sub_document ret, const query::expr& exp, const char* unit);
    // Writes one operand as an array element, converted to a date or datetime unless it
    // is a date cast already ("$toDate" / "$toDateTime").
    void append_date_arg(sub_array arr, const query::expr& e, const char* conversion);
    void append_date_kvp(sub_document doc, const std::string& key, const query::expr& e, const char* conversion);
    // A condition as MySQL's number of it: {"$cond": [{"$toBool": e}, 1, 0]}.
    void append_truth_as_number(sub_document doc, const query::expr& e);
    // How a number read as a date is taken: with its fraction as milliseconds (DATE_ADD,
    // DATE_FORMAT), in whole seconds (CAST AS DATETIME, of precision 0), or as the date it is
    // compared with, where a number of no date's form is the zero date, not NULL.
    enum class number_reading { fraction, whole_seconds, compared };
    // {`conversion`: e}, where a number `e` is read as MySQL reads a number as a date.
    void append_converted_date(sub_document doc, const std::string& conversion, const query::expr& e,
                               number_reading reading = number_reading::fraction);
    // Writes the merged operator document of conditions on one field; false, writing
    // nothing, when a member is not an operator document keyed by that field.
    bool merge_field_group(sub_document doc, const std::string& field, bsoncxx::array::view rendered) const;
    // The subquery tree must fit the {"$ns", "$q", "$p"} description.
    void check_subselect(const query::expr& e) const;
    // {"$let": {"vars": {"values": the subquery's values}, "in": body}}.
    void write_subselect(sub_document doc, const query::expr& e, const std::function<void(sub_document)>& body);
    // Inside write_subselect: where x IN (subquery) is TRUE (`holds`) or FALSE.
    void write_in_subselect(sub_document doc, const query::expr& e, bool holds);
    // Refuses a condition of a query-form conjunction that is a bare column or value: it
    // would be written as a plain value where the server expects a query operator.
    void check_condition(const query::expr& e) const;
    // One member of a conjunction in query form.
    void append_condition(sub_array arr, const query::expr& condition);
    // Refuses a text where a condition is read.
    void check_truth_operand(const query::expr& e) const;
    // Whether the condition `e` (a three-valued kind) may be NULL where it is written: some
    // column that could make it NULL is not known present.
    bool may_be_unknown(const query::expr& e) const;
    // The condition `e` where its value is read: `yes` where SQL gives TRUE, `no` where
    // FALSE, null where NULL (stage_outer_truth.cpp).
    void write_condition_value(sub_document doc, const query::expr& e, const bsoncxx::types::value& yes,
                               const bsoncxx::types::value& no);
    // A condition or boolean value read as a number: 1, 0, or NULL where it is NULL.
    void write_truth_number(sub_document doc, query::expr::const_iterator it);
    // A value used as a condition: true when neither NULL nor 0 nor false.
    void append_truth(sub_array arr, query::expr::const_iterator flag);
    void write_truth(sub_document doc, query::expr::const_iterator flag);
    // NOT of a value: {"$in": [value, [0, false]]}, true for 0 and false only.
    void append_falsity(sub_document doc, query::expr::const_iterator value);
    // IS [NOT] TRUE and IS [NOT] FALSE by MySQL's truth of the operand.
    void build_truth_test(sub_document doc, const query::expr& e);
    // LEFT JOINed columns by identity key; table aliases.
    using outer_columns = std::map<std::string, query::expr::const_pointer>;
    using table_aliases = std::set<std::string>;
    // The columns known present (neither NULL nor missing) where the expression being written
    // is evaluated: a condition over them alone is written as the backend's operator.
    outer_columns _present;
    // {"$expr": {"$gt": [column, null]}} for each column: false for NULL and missing; the
    // "$gt" alone inside an aggregation expression.
    void append_present(sub_array arr, const outer_columns& present);
    // Whether an aggregation expression is being written (not a query-form condition).
    bool inside_expression() const;
    // `e` where every column that could make it NULL is present: `e` itself for true, its
    // negation for false.
    void append_as_is(sub_document doc, const query::expr::const_pointer& e, bool truth);
    // The rows where `e` is `truth` (true or false, never NULL), given the `known` columns present.
    void append_truth_of(sub_document doc, const query::expr::const_pointer& e, bool truth, const outer_columns& known,
                         const absent_columns& outer);
    // {"$subtract": [position, 1]}: a position counted from 1 made one counted from 0.
    void append_position(sub_array arr, query::expr::const_iterator position);
    // SUBSTR's start in the text at `text`, counted from 0, for a position of any sign.
    void append_start(sub_array arr, query::expr::const_iterator text, query::expr::const_iterator position);
};

}  // namespace stage
}  // namespace tarnelsql

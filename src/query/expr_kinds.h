#pragma once
// The kind table: one row per expression kind with everything that follows from the kind
// alone. The query model, the stage builders and the presence tests read these rows
// instead of keeping their own lists of kinds.
#include <cstdint>
#include <optional>
#include <vector>

#include "bsoncxx/types.h"
#include "query/expr.h"

namespace tarnelsql::query {

// How a kind's result type is found.
enum class result_rule : unsigned char {
    fixed,        // the row's type
    none,         // no type (unknown functions and conditions)
    schema,       // a column: the catalogue's type
    widest,       // the widest type of all arguments
    widest_tail,  // the widest type of all arguments but the first (IF)
    window,       // by the window's function
    forbidden,    // a system variable: never built
};

// Kinds that the builders treat alike.
enum class kind_group : unsigned char {
    comparison,   // =, <>, <, <=, >, >=
    range,        // [NOT] BETWEEN
    list,         // [NOT] IN (values)
    pattern,      // [NOT] LIKE
    negation,     // NOT
    connective,   // AND, OR
    null_test,    // IS [NOT] NULL
    truth_test,   // IS [NOT] TRUE / FALSE
    aggregate,    // aggregates and ranking functions
    arithmetic,   // + - * / %, negation, ROUND, TRUNCATE, SQRT
    cast,         // CAST, CONVERT, COLLATE
    date,         // date parts, formats, current dates, date arithmetic and differences
    text,         // text functions
    conditional,  // IF, IFNULL, COALESCE, CASE
    column,       // a column or a reference to a select-list item
    constant,     // a literal
    variable,     // a user or system variable
    session,      // DATABASE(), USER(), CURRENT_USER(), CONNECTION_ID()
    subquery,     // x IN (SELECT ...)
    window,       // a window function
    other,        // unknown functions and conditions, the star
};

// How a kind reads its arguments.
enum class operand_reading : unsigned char {
    as_given,    // each as it comes (conditionals, COUNT, casts, columns)
    numbers,     // as numbers (arithmetic, SUM, AVG)
    texts,       // as texts (text functions, LIKE)
    dates,       // as dates or datetimes (date parts and arithmetic)
    compared,    // with each other (comparisons, BETWEEN, IN; MIN and MAX among the rows)
    conditions,  // as conditions (AND, OR, NOT, IS TRUE)
};

// Where a kind is NULL though none of its arguments is.
enum class own_null : unsigned char {
    never,
    not_a_date,    // an argument read as a date is no date: DAY('x'), TO_DAYS(5)
    cast_no_date,  // CAST('x' AS DATE): NULL, but a comparison reads it as the zero date
    zero_divisor,  // a divisor of zero: x / 0, x % 0
    chosen,        // IF, CASE, IFNULL, COALESCE: the value chosen is NULL
    negative,      // SQRT of a negative number
    unread,        // STR_TO_DATE of a text its format does not read
};

// How MySQL's class of a numeric result (exact or a double) and its decimals follow from
// the kind.
enum class scale_rule : unsigned char {
    floating,   // a double shown in its shortest text
    whole,      // an integer
    own,        // the node's own: a DECIMAL literal or CAST AS DECIMAL(m, d)
    converted,  // exact, with its operand's decimals (the conversion inside CAST AS DECIMAL)
    widest,     // the widest of its values (+ - %, negation, SUM, MIN, MAX, conditionals)
    summed,     // the sum of its operands' decimals (*)
    divided,    // exact when its operands are, with four decimals more than the dividend (/, AVG)
    rounded,    // the decimals its second argument asks for (ROUND, TRUNCATE)
};

struct kind_traits {
    expr::type kind;
    const char* word;  // the query model's operator word; null: the node's own name
    result_rule result;
    bsoncxx::type type;  // the result type of a fixed rule
    const char* display;
    // The pipeline's operator word where it differs from `word`; null otherwise.
    const char* pipeline_word;
    kind_group group;
    operand_reading reads;
    // A NULL argument makes the result NULL. Of an aggregate: a group whose every value is
    // NULL gives NULL (SUM gives the backend's 0, a declared difference).
    bool null_strict;
    // Computed as an accumulator by the group stage and read from its field there.
    bool accumulator;
    // A whole number when every argument is one (+ - * %, negation), whatever `type` says.
    bool keeps_whole = false;
    // Its value inside a pipeline is a date, whatever type the client is shown (a date
    // cast is shown as text): a text compared with it is read as a date.
    bool date_value = false;
    // Its pipeline operator answers an empty text for a null or missing argument ("$toUpper",
    // "$substr") where the result is NULL: the builder tests the arguments first.
    bool null_guard = false;
    // A condition that is NULL (SQL's unknown), not false, for some NULL operand: where its
    // value is read it gives NULL there, where the backend's operator answers true or false.
    bool three_valued = false;
    scale_rule scale = scale_rule::floating;
    // Whether it may be NULL where no argument is; the presence tests read it.
    own_null nulls = own_null::never;
    // Of `not_a_date` and `cast_no_date`: how many leading arguments are read as dates.
    unsigned char date_operands = 0;
};

// The row of `kind`; a kind outside the enum is an internal fault.
const kind_traits& traits(expr::type kind);

// The whole table in enum order, for the test that checks it row by row.
const kind_traits* kind_table_begin();
const kind_traits* kind_table_end();

// The arguments that may be the value of a conditional, MIN or MAX: CASE's THEN values and
// its ELSE, IF's two branches, every argument of the others; none for another kind.
std::vector<const expr*> results_of(const expr& e);

// Whether `e` may be NULL where none of its arguments is: DAY of a number that is no date's
// digits, a division by a divisor that may be zero, IF with a NULL branch. `reader` is the
// node that reads the value of `e`, when there is one.
bool makes_null(const expr& e, const expr* reader = nullptr);

// Whether `e` divides by its second argument and that argument may be zero.
bool divides_by_zero(const expr& e);

// The field a date part reads, of the parts MySQL reads also from a date with a zero month or
// day (DAY('2020-00-00') and MONTH(0) are 0); none for every other kind (expr_date_fields.cpp).
enum class date_field : unsigned char { year, month, day, quarter, year_month };
optional<date_field> zero_tolerant_part(expr::type kind);
std::int64_t date_field_value(date_field field, unsigned year, unsigned month, unsigned day);

// Whether values of BSON type `t` are numbers in a pipeline: integers, doubles, decimals.
inline bool is_number_type(bsoncxx::type t) {
    return t == bsoncxx::type::k_int32 || t == bsoncxx::type::k_int64 || t == bsoncxx::type::k_double ||
           t == bsoncxx::type::k_decimal128;
}

// Whether `e` is a whole number by its type: an integer or boolean column or constant, a
// condition, or sums, differences, products and remainders of such.
bool is_integral(const expr& e);

// MySQL's class of the number `e` and the decimals of its text.
struct number_form {
    bool exact = false;                // an integer or a DECIMAL; else a double
    std::optional<unsigned> decimals;  // none: a double's shortest text
};
number_form form_of(const expr& e);

// Whether the pipeline's value of `e` may hold more decimals than its form: a quotient or an
// average, or a sum, difference or choice of one, whose text MySQL rounds to its decimals.
bool carries_quotient(const expr& e);
// Whether `e` multiplies a quotient or an average: MySQL multiplies the nine or more decimals
// its DECIMAL division kept, which the backend's double does not tell.
bool multiplies_quotient(const expr& e);
// Whether `e` divides an integer by an integer.
bool is_whole_quotient(const expr& e);

// Whether the value of `e` is a number, or a condition or boolean that MySQL reads as 1 or 0.
bool is_number_or_truth(const expr& e);

// The number MySQL reads in `text`: blanks around it, a sign, digits with a point and an
// exponent. Nothing when MySQL reads only a part of it or none ('3abc', '', '0x1A').
optional<bsoncxx::types::value> read_number(const std::string& text);

}  // namespace tarnelsql::query

#pragma once
// The evaluator's operator table: one row per operator word, kept by family in the
// expr_*.cpp files. An eager row gets its arguments evaluated (an array operand is the
// argument list, any other operand the single argument); a lazy row reads its operand.
#include <bson/bson.h>

#include <string>
#include <string_view>
#include <vector>

#include "command_error.h"
#include "expression.h"
#include "value.h"

namespace standin {

using eager_function = value (*)(std::vector<value>& arguments);
using lazy_function = value (*)(const bson_iter_t* operand, const bson_t* root, const evaluation_context& context);

struct operator_row {
    std::string_view name;
    int min_arguments;  // eager rows only
    int max_arguments;  // -1: any number
    eager_function eager;
    lazy_function lazy;

    value run(const bson_iter_t* operand, const bson_t* root, const evaluation_context& context) const;
};

// Rows of each family.
const std::vector<operator_row>& comparison_operators();
const std::vector<operator_row>& arithmetic_operators();
const std::vector<operator_row>& conditional_operators();
const std::vector<operator_row>& text_operators();
const std::vector<operator_row>& date_operators();
const std::vector<operator_row>& conversion_operators();

const operator_row* find_operator(std::string_view name);
std::vector<std::string> operator_names();

// The values of a subquery {"$ns": collection, "$q": filter, "$p": field} (null where a
// matching document lacks the field), as an array; the filter's "$in"/"$nin" use it too.
value subquery_values(const bson_iter_t* description, const evaluation_context& context);

// The operand's arguments: an array's elements, else the operand itself.
std::vector<value> evaluate_arguments(const bson_iter_t* operand, const bson_t* root,
                                      const evaluation_context& context);

// A command error (code 16020 for arity, else the given code) naming the operator.
command_error argument_error(std::string_view op, const std::string& message, int32_t code = 16020);
// "<op> ... <what>, not <type name>" for an argument of the wrong type.
command_error type_error(std::string_view op, std::string_view what, const value& found, int32_t code);

// The server's name of a value's type ("double", "string", "missing", ...), as "$type" answers.
std::string type_name(const value& v);

// Whether any argument is missing, null or undefined.
bool any_nullish(const std::vector<value>& arguments);

// The elements of an array value; the array value of a list of values (missing ones as null).
std::vector<value> array_elements(const value& array);
value array_of(const std::vector<value>& elements);

// A value as text the way "$substr", "$toUpper" and friends read it: strings as they are,
// numbers in decimal, dates as "YYYY-MM-DDTHH:MM:SS.mmmZ", null and missing as "".
std::string coerce_to_text(std::string_view op, const value& v);

// A double in the shortest text that reads back the same, in fixed notation for decimal
// exponents from -4 to 15 and "1.5e+20" beyond; "NaN", "Infinity", "-Infinity", "-0".
std::string format_double(double number);

}  // namespace standin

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

const operator_row* find_operator(std::string_view name);
std::vector<std::string> operator_names();

// The operand's arguments: an array's elements, else the operand itself.
std::vector<value> evaluate_arguments(const bson_iter_t* operand, const bson_t* root,
                                      const evaluation_context& context);

// A command error (code 16020 for arity, else the given code) naming the operator.
command_error argument_error(std::string_view op, const std::string& message, int32_t code = 16020);

}  // namespace standin

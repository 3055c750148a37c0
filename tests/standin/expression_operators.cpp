#include "expression_operators.h"

#include <algorithm>
#include <map>

namespace standin {
namespace {

using table = std::map<std::string_view, const operator_row*, std::less<>>;

table build_table() {
    table rows;
    for (const auto* family : {&comparison_operators()})
        for (const operator_row& row : *family) rows.emplace(row.name, &row);
    return rows;
}

const table& all_rows() {
    static const table rows = build_table();
    return rows;
}

}  // namespace

value operator_row::run(const bson_iter_t* operand, const bson_t* root, const evaluation_context& context) const {
    if (lazy) return lazy(operand, root, context);
    std::vector<value> arguments = evaluate_arguments(operand, root, context);
    const int count = static_cast<int>(arguments.size());
    if (count < min_arguments || (max_arguments >= 0 && count > max_arguments)) {
        std::string expected = std::to_string(min_arguments);
        if (max_arguments != min_arguments)
            expected = max_arguments < 0 ? "at least " + expected : expected + " to " + std::to_string(max_arguments);
        throw argument_error(name, "Expression " + std::string(name) + " takes " + expected + " arguments. " +
                                       std::to_string(count) + " were passed in.");
    }
    return eager(arguments);
}

const operator_row* find_operator(std::string_view name) {
    auto found = all_rows().find(name);
    return found == all_rows().end() ? nullptr : found->second;
}

std::vector<std::string> operator_names() {
    std::vector<std::string> names;
    for (const auto& [name, row] : all_rows()) names.emplace_back(name);
    return names;
}

std::vector<value> evaluate_arguments(const bson_iter_t* operand, const bson_t* root,
                                      const evaluation_context& context) {
    std::vector<value> arguments;
    if (!BSON_ITER_HOLDS_ARRAY(operand)) {
        arguments.push_back(evaluate(operand, root, context));
        return arguments;
    }
    bson_iter_t item;
    bson_iter_recurse(operand, &item);
    while (bson_iter_next(&item)) arguments.push_back(evaluate(&item, root, context));
    return arguments;
}

command_error argument_error(std::string_view op, const std::string& message, int32_t code) {
    (void)op;
    return command_error(code, "Location" + std::to_string(code), message);
}

}  // namespace standin

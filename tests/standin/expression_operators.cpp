#include "expression_operators.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>

#include "date_util.h"

namespace standin {
namespace {

using table = std::map<std::string_view, const operator_row*, std::less<>>;

table build_table() {
    table rows;
    for (const auto* family : {&comparison_operators(), &arithmetic_operators(), &conditional_operators(),
                               &text_operators(), &date_operators(), &conversion_operators()})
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

command_error type_error(std::string_view op, std::string_view what, const value& found, int32_t code) {
    return argument_error(op, std::string(op) + " " + std::string(what) + ", not " + type_name(found), code);
}

std::string type_name(const value& v) {
    switch (v.type()) {
        case BSON_TYPE_EOD: return "missing";
        case BSON_TYPE_DOUBLE: return "double";
        case BSON_TYPE_UTF8: return "string";
        case BSON_TYPE_DOCUMENT: return "object";
        case BSON_TYPE_ARRAY: return "array";
        case BSON_TYPE_BINARY: return "binData";
        case BSON_TYPE_UNDEFINED: return "undefined";
        case BSON_TYPE_OID: return "objectId";
        case BSON_TYPE_BOOL: return "bool";
        case BSON_TYPE_DATE_TIME: return "date";
        case BSON_TYPE_NULL: return "null";
        case BSON_TYPE_REGEX: return "regex";
        case BSON_TYPE_DBPOINTER: return "dbPointer";
        case BSON_TYPE_CODE: return "javascript";
        case BSON_TYPE_SYMBOL: return "symbol";
        case BSON_TYPE_CODEWSCOPE: return "javascriptWithScope";
        case BSON_TYPE_INT32: return "int";
        case BSON_TYPE_TIMESTAMP: return "timestamp";
        case BSON_TYPE_INT64: return "long";
        case BSON_TYPE_DECIMAL128: return "decimal";
        case BSON_TYPE_MINKEY: return "minKey";
        case BSON_TYPE_MAXKEY: return "maxKey";
    }
    return "unknown";
}

bool any_nullish(const std::vector<value>& arguments) {
    return std::any_of(arguments.begin(), arguments.end(), [](const value& v) { return v.nullish(); });
}

std::vector<value> array_elements(const value& array) {
    std::vector<value> elements;
    document doc = array.as_document();
    bson_iter_t item;
    bson_iter_init(&item, doc.get());
    while (bson_iter_next(&item)) elements.emplace_back(&item);
    return elements;
}

value array_of(const std::vector<value>& elements) {
    document out;
    for (size_t i = 0; i < elements.size(); ++i)
        (elements[i].missing() ? value::null() : elements[i]).append_to(out.get(), std::to_string(i));
    return value::of_array(out.get());
}

std::string coerce_to_text(std::string_view op, const value& v) {
    switch (v.type()) {
        case BSON_TYPE_EOD:
        case BSON_TYPE_NULL:
        case BSON_TYPE_UNDEFINED: return "";
        case BSON_TYPE_UTF8:
        case BSON_TYPE_SYMBOL: return std::string(v.text());
        case BSON_TYPE_INT32:
        case BSON_TYPE_INT64: return std::to_string(v.as_int64());
        case BSON_TYPE_DOUBLE: return format_double(v.as_double());
        case BSON_TYPE_DECIMAL128: {
            char text[BSON_DECIMAL128_STRING];
            bson_decimal128_to_string(&v.raw().value.v_decimal128, text);
            return text;
        }
        case BSON_TYPE_DATE_TIME: return format_date(v.date(), "%Y-%m-%dT%H:%M:%S.%LZ");
        default: throw type_error(op, "can't convert to a string", v, 16007);
    }
}

std::string format_double(double number) {
    if (std::isnan(number)) return "NaN";
    if (std::isinf(number)) return number < 0 ? "-Infinity" : "Infinity";
    if (number == 0) return std::signbit(number) ? "-0" : "0";
    char buffer[64];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, number, std::chars_format::scientific);
    (void)error;
    std::string scientific(buffer, end);  // "d.ddde+XX"
    size_t e = scientific.find('e');
    int exponent = std::stoi(scientific.substr(e + 1));
    if (exponent < -4 || exponent >= 16) return scientific;
    auto [fixed_end, fixed_error] = std::to_chars(buffer, buffer + sizeof buffer, number, std::chars_format::fixed);
    (void)fixed_error;
    return std::string(buffer, fixed_end);
}

}  // namespace standin

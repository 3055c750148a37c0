// Conversions: $toString, $toInt, $toLong, $toDouble, $toBool, $toDecimal, and the server's
// $toNumber (a number as it is; a text as the narrowest of int, long and double that holds
// it; a boolean as 0 or 1; a date as its milliseconds). Null and missing give null; a value
// that does not convert fails the command (code 241, ConversionFailure).
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>

#include "expression_operators.h"

namespace standin {
namespace {

// Builds the error and leaves the throwing to the caller, so that `throw` is visible where control
// ends.
command_error conversion_failure(std::string_view op, const value& v, std::string_view to) {
    return command_error(241, "ConversionFailure",
                         std::string(op) + ": Failed to convert " + v.to_json() + " to " + std::string(to));
}

// Accepts a text only when all of it is a decimal integer that fits in 64 bits. The limit of 20
// characters is the length of "-9223372036854775808", so zero padding beyond it is refused as
// well.
std::optional<int64_t> parse_integer(std::string_view text) {
    if (text.empty() || text.size() > 20) return std::nullopt;
    std::string copy(text);
    if (!std::isdigit(static_cast<unsigned char>(copy.back()))) return std::nullopt;
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would be
    // taken for a new one.
    errno = 0;
    long long number = std::strtoll(copy.c_str(), &end, 10);
    // strtoll skips leading blanks and stops at the first character it cannot use, so " 12" and
    // "1.5" are caught here.
    if (errno == ERANGE || end != copy.c_str() + copy.size() || std::isspace(static_cast<unsigned char>(copy[0])))
        return std::nullopt;
    return number;
}

// Like parse_integer, this reads the whole text or nothing: "1e3" gives 1000, while " 1" and "1 "
// are refused.
std::optional<double> parse_real(std::string_view text) {
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return std::nullopt;
    std::string copy(text);
    char* end = nullptr;
    double number = std::strtod(copy.c_str(), &end);
    if (end != copy.c_str() + copy.size()) return std::nullopt;
    // strtod reads hexadecimal too; the server reads decimal texts only.
    if (copy.find_first_of("xX") != std::string::npos) return std::nullopt;
    return number;
}

// An integer of at most `bits` bits, or a conversion failure.
int64_t to_integer(std::string_view op, const value& v, int bits) {
    const std::string_view target = bits == 32 ? "int" : "long";
    const double low = bits == 32 ? std::numeric_limits<int32_t>::min() : -9223372036854775808.0;
    // The 64-bit limit has no exact double and rounds up to 2^63.
    const double high = bits == 32 ? std::numeric_limits<int32_t>::max() : 9223372036854775807.0;
    int64_t result;
    switch (v.type()) {
        case BSON_TYPE_INT32:
        case BSON_TYPE_INT64:
        case BSON_TYPE_BOOL: result = v.as_int64(); break;
        case BSON_TYPE_DATE_TIME:
            // Dates are refused for an int whatever their value, even one near 1970 whose
            // milliseconds would fit.
            if (bits == 32) throw conversion_failure(op, v, target);
            result = v.date();
            break;
        case BSON_TYPE_DOUBLE:
        case BSON_TYPE_DECIMAL128: {
            double x = std::trunc(v.as_double());
            // Excludes the first value past the range, 2147483648 for int. For long, high + 1 is
            // still 2^63, as doubles there lie more than 1 apart, so the cast below stays defined.
            // NaN needs its own test because both comparisons are false for it.
            if (std::isnan(x) || x < low || x >= high + 1) throw conversion_failure(op, v, target);
            result = static_cast<int64_t>(x);
            break;
        }
        case BSON_TYPE_UTF8: {
            // Texts are not truncated as doubles are: 3.7 converts to 3, but "3.7" fails.
            std::optional<int64_t> parsed = parse_integer(v.text());
            if (!parsed) throw conversion_failure(op, v, target);
            result = *parsed;
            break;
        }
        default: throw conversion_failure(op, v, target);
    }
    // Catches longs and texts too large for an int, such as 2147483648, which makes the cast in
    // to_int lossless. For a 64-bit target nothing can fail here.
    if (result < low || result > high) throw conversion_failure(op, v, target);
    return result;
}

value to_int(std::vector<value>& arguments) {
    if (arguments[0].nullish()) return value::null();
    return value::of_int32(static_cast<int32_t>(to_integer("$toInt", arguments[0], 32)));
}

value to_long(std::vector<value>& arguments) {
    if (arguments[0].nullish()) return value::null();
    return value::of_int64(to_integer("$toLong", arguments[0], 64));
}

double to_real(std::string_view op, const value& v) {
    switch (v.type()) {
        case BSON_TYPE_INT32:
        case BSON_TYPE_INT64:
        case BSON_TYPE_BOOL:
        case BSON_TYPE_DOUBLE:
        case BSON_TYPE_DECIMAL128:
        case BSON_TYPE_DATE_TIME: return v.as_double();
        case BSON_TYPE_UTF8: {
            std::optional<double> parsed = parse_real(v.text());
            if (!parsed) throw conversion_failure(op, v, "double");
            return *parsed;
        }
        default: throw conversion_failure(op, v, "double");
    }
}

value to_double(std::vector<value>& arguments) {
    if (arguments[0].nullish()) return value::null();
    return value::of_double(to_real("$toDouble", arguments[0]));
}

// Works through text, the form libbson parses: a date, for example, becomes the digits of its
// milliseconds. A decimal is returned as it is and skips that detour.
value to_decimal(std::vector<value>& arguments) {
    const value& v = arguments[0];
    if (v.nullish()) return value::null();
    if (v.type() == BSON_TYPE_DECIMAL128) return v;
    std::string text = v.is_string() ? std::string(v.text())
                                     : (v.type() == BSON_TYPE_DOUBLE ? format_double(v.as_double())
                                                                     : std::to_string(to_integer("$toDecimal", v, 64)));
    bson_decimal128_t number;
    // A text must satisfy both parsers, so what parse_real refuses, such as a leading blank, is
    // refused here too.
    if (!bson_decimal128_from_string(text.c_str(), &number) || (v.is_string() && !parse_real(text)))
        throw conversion_failure("$toDecimal", v, "decimal");
    return value::of_decimal(number);
}

// Outside numbers and booleans the content is not looked at: the texts "" and "false" both give
// true.
value to_bool(std::vector<value>& arguments) {
    const value& v = arguments[0];
    if (v.nullish()) return value::null();
    if (v.is_number() || v.type() == BSON_TYPE_BOOL) return value::of_bool(v.truthy());
    return value::of_bool(true);
}

value to_string(std::vector<value>& arguments) {
    const value& v = arguments[0];
    if (v.nullish()) return value::null();
    switch (v.type()) {
        case BSON_TYPE_BOOL: return value::of_string(v.boolean() ? "true" : "false");
        case BSON_TYPE_OID: {
            // Room for 24 hexadecimal digits and the terminating null.
            char hex[25];
            bson_oid_to_string(&v.raw().value.v_oid, hex);
            return value::of_string(hex);
        }
        case BSON_TYPE_DOCUMENT:
        case BSON_TYPE_ARRAY:
        case BSON_TYPE_BINARY:
        case BSON_TYPE_REGEX: throw conversion_failure("$toString", v, "string");
        // Types not listed above, numbers, texts and dates among them, are left to coerce_to_text.
        default: return value::of_string(coerce_to_text("$toString", v));
    }
}

value to_number(std::vector<value>& arguments) {
    const value& v = arguments[0];
    if (v.nullish()) return value::null();
    if (v.is_number()) return v;
    if (v.type() == BSON_TYPE_BOOL) return value::of_int32(v.boolean() ? 1 : 0);
    if (v.type() == BSON_TYPE_DATE_TIME) return value::of_int64(v.date());
    if (v.is_string()) {
        // The order of the attempts picks the narrowest type: "42" is an int and "3000000000" a
        // long, while "42.0" and "9223372036854775808" fail parse_integer and become doubles.
        if (std::optional<int64_t> whole = parse_integer(v.text())) {
            if (*whole >= std::numeric_limits<int32_t>::min() && *whole <= std::numeric_limits<int32_t>::max())
                return value::of_int32(static_cast<int32_t>(*whole));
            return value::of_int64(*whole);
        }
        if (std::optional<double> real = parse_real(v.text())) return value::of_double(*real);
    }
    throw conversion_failure("$toNumber", v, "number");
}

}  // namespace

// Each row asks for exactly one argument, and the functions read arguments[0] without a size
// check.
const std::vector<operator_row>& conversion_operators() {
    static const std::vector<operator_row> rows = {
        {"$toString", 1, 1, to_string, nullptr}, {"$toInt", 1, 1, to_int, nullptr},
        {"$toLong", 1, 1, to_long, nullptr},     {"$toDouble", 1, 1, to_double, nullptr},
        {"$toBool", 1, 1, to_bool, nullptr},     {"$toDecimal", 1, 1, to_decimal, nullptr},
        {"$toNumber", 1, 1, to_number, nullptr},
    };
    return rows;
}

}  // namespace standin

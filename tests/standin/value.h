#pragma once
// An owned BSON value as the evaluator computes with it. "Missing" (a field that is not
// there, an expression that yields nothing) is a state of its own, distinct from null:
// an object expression leaves a missing member out, an array expression writes null for it.
#include <bson/bson.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "document.h"

namespace standin {

class value final {
public:
    value() = default;  // missing
    explicit value(const bson_iter_t* iter);
    explicit value(const bson_value_t& source);
    value(const value& other);
    value(value&& other) noexcept;
    value& operator=(value other) noexcept;
    ~value();

    static value null();
    static value of_bool(bool flag);
    static value of_int32(int32_t number);
    static value of_int64(int64_t number);
    static value of_double(double number);
    static value of_decimal(bson_decimal128_t number);
    static value of_string(std::string_view text);
    static value of_date(int64_t utc_milliseconds);
    static value of_document(const bson_t* doc);
    static value of_array(const bson_t* array);  // an array's BSON: keys "0", "1", ...

    bool missing() const { return _value.value_type == BSON_TYPE_EOD; }
    // Missing, null or undefined: what most operators answer null for.
    bool nullish() const;
    bson_type_t type() const { return _value.value_type; }
    bool is_number() const;
    bool is_string() const { return type() == BSON_TYPE_UTF8 || type() == BSON_TYPE_SYMBOL; }
    bool is_document() const { return type() == BSON_TYPE_DOCUMENT; }
    bool is_array() const { return type() == BSON_TYPE_ARRAY; }
    const bson_value_t& raw() const { return _value; }

    // Readers for a value already known to be of a fitting type.
    int64_t as_int64() const;  // numbers (truncated, saturated at the ends), booleans, dates
    double as_double() const;  // numbers (decimals rounded), booleans, dates
    std::string_view text() const;
    int64_t date() const { return _value.value.v_datetime; }
    bool boolean() const { return _value.value.v_bool; }
    // The document or array as a bson_t (an array's keys are "0", "1", ...).
    document as_document() const;

    // The server's truth: false, null, missing, undefined and numeric zero are false.
    bool truthy() const;

    // Appends under `key`; a missing value appends nothing.
    void append_to(bson_t* out, std::string_view key) const;
    // Canonical extended JSON of {"v": value}'s value, "MISSING" when missing (messages, tests).
    std::string to_json() const;

private:
    bson_value_t _value{};
};

// The server's order of values: by type bracket (missing < null < numbers < strings <
// objects < arrays < binary < object ids < booleans < dates < timestamps < regular
// expressions), then within it; numbers compare by value whatever their width.
int compare(const value& a, const value& b);

// The order of type brackets, for callers that must tell whether two values are comparable.
int type_bracket(const value& v);

}  // namespace standin

#include "value.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace standin {
namespace {

template <typename T>
int three_way(T a, T b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

value of_bytes(bson_type_t type, const bson_t* doc) {
    bson_value_t raw{};
    raw.value_type = type;
    raw.value.v_doc.data = const_cast<uint8_t*>(bson_get_data(doc));
    raw.value.v_doc.data_len = doc->len;
    return value(raw);
}

long double decimal_as_long_double(const bson_decimal128_t& number) {
    char text[BSON_DECIMAL128_STRING];
    bson_decimal128_to_string(&number, text);
    if (std::strstr(text, "NaN")) return NAN;
    return std::strtold(text, nullptr);
}

long double number_as_long_double(const bson_value_t& raw) {
    switch (raw.value_type) {
        case BSON_TYPE_INT32: return raw.value.v_int32;
        case BSON_TYPE_INT64: return static_cast<long double>(raw.value.v_int64);
        case BSON_TYPE_DOUBLE: return raw.value.v_double;
        case BSON_TYPE_DECIMAL128: return decimal_as_long_double(raw.value.v_decimal128);
        default: return 0;
    }
}

// Truncated toward zero, NaN as 0, beyond the range of a long its nearest end.
int64_t saturated(long double number) {
    if (std::isnan(number)) return 0;
    if (number <= -9223372036854775808.0L) return INT64_MIN;
    if (number >= 9223372036854775807.0L) return INT64_MAX;
    return static_cast<int64_t>(number);
}

int compare_numbers(const value& a, const value& b) {
    const bson_value_t& x = a.raw();
    const bson_value_t& y = b.raw();
    bool integral_x = x.value_type == BSON_TYPE_INT32 || x.value_type == BSON_TYPE_INT64;
    bool integral_y = y.value_type == BSON_TYPE_INT32 || y.value_type == BSON_TYPE_INT64;
    if (integral_x && integral_y) return three_way(a.as_int64(), b.as_int64());
    long double p = number_as_long_double(x), q = number_as_long_double(y);
    // NaN orders before every other number and equals itself.
    if (std::isnan(p) || std::isnan(q)) return three_way(!std::isnan(p), !std::isnan(q));
    return three_way(p, q);
}

int compare_bytes(const void* a, size_t a_length, const void* b, size_t b_length) {
    int result = std::memcmp(a, b, std::min(a_length, b_length));
    if (result == 0) return three_way(a_length, b_length);
    return result < 0 ? -1 : 1;
}

// Objects compare member by member: the member's type bracket, its name, then its value.
// Arrays compare element by element. A shorter one that is a prefix of the other orders first.
int compare_members(const value& a, const value& b, bool names) {
    document x = a.as_document(), y = b.as_document();
    bson_iter_t i, j;
    bson_iter_init(&i, x.get());
    bson_iter_init(&j, y.get());
    while (true) {
        bool more_i = bson_iter_next(&i), more_j = bson_iter_next(&j);
        if (!more_i || !more_j) return three_way(more_i, more_j);
        value p(&i), q(&j);
        int result = three_way(type_bracket(p), type_bracket(q));
        if (result == 0 && names) {
            int text = std::strcmp(bson_iter_key(&i), bson_iter_key(&j));
            result = text < 0 ? -1 : (text > 0 ? 1 : 0);
        }
        if (result == 0) result = compare(p, q);
        if (result != 0) return result;
    }
}

}  // namespace

value::value(const bson_iter_t* iter) {
    bson_iter_t copy = *iter;
    bson_value_copy(bson_iter_value(&copy), &_value);
}

value::value(const bson_value_t& source) {
    if (source.value_type != BSON_TYPE_EOD) bson_value_copy(&source, &_value);
}

value::value(const value& other) : value(other._value) {}

value::value(value&& other) noexcept : _value(std::exchange(other._value, bson_value_t{})) {}

value& value::operator=(value other) noexcept {
    std::swap(_value, other._value);
    return *this;
}

value::~value() {
    if (!missing()) bson_value_destroy(&_value);
}

value value::null() {
    bson_value_t raw{};
    raw.value_type = BSON_TYPE_NULL;
    return value(raw);
}

value value::of_bool(bool flag) {
    bson_value_t raw{};
    raw.value_type = BSON_TYPE_BOOL;
    raw.value.v_bool = flag;
    return value(raw);
}

value value::of_int32(int32_t number) {
    bson_value_t raw{};
    raw.value_type = BSON_TYPE_INT32;
    raw.value.v_int32 = number;
    return value(raw);
}

value value::of_int64(int64_t number) {
    bson_value_t raw{};
    raw.value_type = BSON_TYPE_INT64;
    raw.value.v_int64 = number;
    return value(raw);
}

value value::of_double(double number) {
    bson_value_t raw{};
    raw.value_type = BSON_TYPE_DOUBLE;
    raw.value.v_double = number;
    return value(raw);
}

value value::of_decimal(bson_decimal128_t number) {
    bson_value_t raw{};
    raw.value_type = BSON_TYPE_DECIMAL128;
    raw.value.v_decimal128 = number;
    return value(raw);
}

value value::of_string(std::string_view text) {
    bson_value_t raw{};
    raw.value_type = BSON_TYPE_UTF8;
    raw.value.v_utf8.str = const_cast<char*>(text.data());
    raw.value.v_utf8.len = static_cast<uint32_t>(text.size());
    // bson_value_copy copies len bytes and terminates the copy.
    return value(raw);
}

value value::of_date(int64_t utc_milliseconds) {
    bson_value_t raw{};
    raw.value_type = BSON_TYPE_DATE_TIME;
    raw.value.v_datetime = utc_milliseconds;
    return value(raw);
}

value value::of_document(const bson_t* doc) { return of_bytes(BSON_TYPE_DOCUMENT, doc); }

value value::of_array(const bson_t* array) { return of_bytes(BSON_TYPE_ARRAY, array); }

bool value::nullish() const { return missing() || type() == BSON_TYPE_NULL || type() == BSON_TYPE_UNDEFINED; }

bool value::is_number() const {
    switch (type()) {
        case BSON_TYPE_INT32:
        case BSON_TYPE_INT64:
        case BSON_TYPE_DOUBLE:
        case BSON_TYPE_DECIMAL128: return true;
        default: return false;
    }
}

int64_t value::as_int64() const {
    switch (type()) {
        case BSON_TYPE_INT32: return _value.value.v_int32;
        case BSON_TYPE_INT64: return _value.value.v_int64;
        case BSON_TYPE_DOUBLE: return saturated(_value.value.v_double);
        case BSON_TYPE_DECIMAL128: return saturated(decimal_as_long_double(_value.value.v_decimal128));
        case BSON_TYPE_BOOL: return _value.value.v_bool ? 1 : 0;
        case BSON_TYPE_DATE_TIME: return _value.value.v_datetime;
        default: return 0;
    }
}

double value::as_double() const {
    switch (type()) {
        case BSON_TYPE_DOUBLE: return _value.value.v_double;
        case BSON_TYPE_DECIMAL128: return static_cast<double>(decimal_as_long_double(_value.value.v_decimal128));
        default: return static_cast<double>(as_int64());
    }
}

std::string_view value::text() const {
    if (type() == BSON_TYPE_UTF8) return {_value.value.v_utf8.str, _value.value.v_utf8.len};
    if (type() == BSON_TYPE_SYMBOL) return {_value.value.v_symbol.symbol, _value.value.v_symbol.len};
    return {};
}

document value::as_document() const {
    if (!is_document() && !is_array()) return document();
    return document::adopt(bson_new_from_data(_value.value.v_doc.data, _value.value.v_doc.data_len));
}

bool value::truthy() const {
    switch (type()) {
        case BSON_TYPE_EOD:
        case BSON_TYPE_NULL:
        case BSON_TYPE_UNDEFINED: return false;
        case BSON_TYPE_BOOL: return _value.value.v_bool;
        case BSON_TYPE_INT32:
        case BSON_TYPE_INT64:
        case BSON_TYPE_DOUBLE:
        case BSON_TYPE_DECIMAL128: return compare_numbers(*this, of_int32(0)) != 0;
        default: return true;
    }
}

void value::append_to(bson_t* out, std::string_view key) const {
    if (!missing()) bson_append_value(out, key.data(), static_cast<int>(key.size()), &_value);
}

std::string value::to_json() const {
    if (missing()) return "MISSING";
    document wrap;
    append_to(wrap.get(), "v");
    std::string json = wrap.to_json();  // { "v" : ... }
    const std::string head = "{ \"v\" : ";
    if (json.rfind(head, 0) == 0 && json.size() >= head.size() + 2)
        return json.substr(head.size(), json.size() - head.size() - 2);
    return json;
}

int type_bracket(const value& v) {
    switch (v.type()) {
        case BSON_TYPE_EOD: return 0;
        case BSON_TYPE_MINKEY: return -1;
        case BSON_TYPE_UNDEFINED:
        case BSON_TYPE_NULL: return 1;
        case BSON_TYPE_INT32:
        case BSON_TYPE_INT64:
        case BSON_TYPE_DOUBLE:
        case BSON_TYPE_DECIMAL128: return 2;
        case BSON_TYPE_UTF8:
        case BSON_TYPE_SYMBOL: return 3;
        case BSON_TYPE_DOCUMENT: return 4;
        case BSON_TYPE_ARRAY: return 5;
        case BSON_TYPE_BINARY: return 6;
        case BSON_TYPE_OID: return 7;
        case BSON_TYPE_BOOL: return 8;
        case BSON_TYPE_DATE_TIME: return 9;
        case BSON_TYPE_TIMESTAMP: return 10;
        case BSON_TYPE_REGEX: return 11;
        case BSON_TYPE_MAXKEY: return 100;
        default: return 12;
    }
}

int compare(const value& a, const value& b) {
    int rank = three_way(type_bracket(a), type_bracket(b));
    if (rank != 0) return rank;
    const bson_value_t& x = a.raw();
    const bson_value_t& y = b.raw();
    switch (type_bracket(a)) {
        case 2: return compare_numbers(a, b);
        case 3: {
            std::string_view p = a.text(), q = b.text();
            return compare_bytes(p.data(), p.size(), q.data(), q.size());
        }
        case 4: return compare_members(a, b, true);
        case 5: return compare_members(a, b, false);
        case 6: {
            int result = three_way(x.value.v_binary.data_len, y.value.v_binary.data_len);
            if (result == 0) result = three_way(x.value.v_binary.subtype, y.value.v_binary.subtype);
            if (result == 0)
                result = compare_bytes(x.value.v_binary.data, x.value.v_binary.data_len, y.value.v_binary.data,
                                       y.value.v_binary.data_len);
            return result;
        }
        case 7: return compare_bytes(x.value.v_oid.bytes, 12, y.value.v_oid.bytes, 12);
        case 8: return three_way(x.value.v_bool, y.value.v_bool);
        case 9: return three_way(x.value.v_datetime, y.value.v_datetime);
        case 10: {
            int result = three_way(x.value.v_timestamp.timestamp, y.value.v_timestamp.timestamp);
            return result != 0 ? result : three_way(x.value.v_timestamp.increment, y.value.v_timestamp.increment);
        }
        case 11: {
            int result = std::strcmp(x.value.v_regex.regex, y.value.v_regex.regex);
            if (result == 0) result = std::strcmp(x.value.v_regex.options, y.value.v_regex.options);
            return result < 0 ? -1 : (result > 0 ? 1 : 0);
        }
        default: return 0;
    }
}

}  // namespace standin

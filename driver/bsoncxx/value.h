#pragma once
// types::value: one BSON value of any type that owns a copy of its bytes, so it can be kept
// and copied freely (a constant of the query model, a value read from a result row).
#include <bson/bson.h>

#include "bsoncxx/element.h"
#include "bsoncxx/types.h"

namespace bsoncxx {
namespace types {

class value {
public:
    value(b_double v);
    value(b_utf8 v);
    value(b_document v);
    value(b_array v);
    value(b_binary v);
    value(b_undefined v);
    value(b_oid v);
    value(b_bool v);
    value(b_date v);
    value(b_null v);
    value(b_regex v);
    value(b_dbpointer v);
    value(b_code v);
    value(b_symbol v);
    value(b_codewscope v);
    value(b_int32 v);
    value(b_timestamp v);
    value(b_int64 v);
    value(b_decimal128 v);
    value(b_maxkey v);
    value(b_minkey v);
    // A copy of a libbson value.
    explicit value(const bson_value_t& v);

    value(const value& other);
    value& operator=(const value& other);
    value(value&& other) noexcept;
    value& operator=(value&& other) noexcept;
    ~value();

    bsoncxx::type type() const { return static_cast<bsoncxx::type>(_value.value_type); }

    // Each accessor throws bsoncxx::exception for a value of another type; views into the
    // value (strings, documents) are valid while it lives.
    b_double get_double() const;
    b_utf8 get_utf8() const;
    b_document get_document() const;
    b_array get_array() const;
    b_binary get_binary() const;
    b_undefined get_undefined() const;
    b_oid get_oid() const;
    b_bool get_bool() const;
    b_date get_date() const;
    b_null get_null() const;
    b_regex get_regex() const;
    b_dbpointer get_dbpointer() const;
    b_code get_code() const;
    b_symbol get_symbol() const;
    b_codewscope get_codewscope() const;
    b_int32 get_int32() const;
    b_timestamp get_timestamp() const;
    b_int64 get_int64() const;
    b_decimal128 get_decimal128() const;
    b_maxkey get_maxkey() const;
    b_minkey get_minkey() const;

    // The libbson value, for appending it to a document.
    const bson_value_t& raw() const { return _value; }

private:
    void expect(bsoncxx::type t) const;

    bson_value_t _value;
};

}  // namespace types
}  // namespace bsoncxx

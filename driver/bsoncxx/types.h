/*
 * Pairs each BSON kind with a small struct: the enumerators carry the format's numeric codes, and
 * every b_* struct names its own code in the static type_id. Text and binary structs hold a
 * pointer and a length, while numbers and object ids are held by value.
 */
#pragma once
// BSON type codes with the names the rest of the program prints for them, and the value
// types b_*: small views of one BSON value each, valid while the bytes they point into live.
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "bsoncxx/array.h"
#include "bsoncxx/decimal128.h"
#include "bsoncxx/document.h"
#include "bsoncxx/oid.h"

namespace bsoncxx {

// libbson's bson_type_t uses the same numbers, so value::type() converts with a plain cast.
// Renumbering an enumerator would break that cast.
enum class type : std::uint8_t {
    k_double = 0x01,
    k_utf8 = 0x02,
    k_document = 0x03,
    k_array = 0x04,
    k_binary = 0x05,
    k_undefined = 0x06,
    k_oid = 0x07,
    k_bool = 0x08,
    k_date = 0x09,
    k_null = 0x0A,
    k_regex = 0x0B,
    k_dbpointer = 0x0C,
    k_code = 0x0D,
    k_symbol = 0x0E,
    k_codewscope = 0x0F,
    k_int32 = 0x10,
    k_timestamp = 0x11,
    k_int64 = 0x12,
    k_decimal128 = 0x13,
    k_maxkey = 0x7F,
    k_minkey = 0xFF,
};

// "double", "utf8", ... and "?" for a code that is no BSON type.
std::string to_string(type t);

// value.cpp casts these to and from libbson's subtype, so the numbers must stay those of the
// format. Because the underlying type is fixed, a byte without an enumerator, for example 0x90,
// can still be carried.
enum class binary_sub_type : std::uint8_t {
    k_binary = 0x00,
    k_function = 0x01,
    k_binary_deprecated = 0x02,
    k_uuid_deprecated = 0x03,
    k_uuid = 0x04,
    k_md5 = 0x05,
    k_user = 0x80,
};

// "binary", "function", ... and "?" for a subtype without a name.
std::string to_string(binary_sub_type t);

namespace types {

struct b_double {
    static constexpr auto type_id = type::k_double;
    double value;
};

// The explicit constructor keeps a bare string from converting silently, which matters because
// b_code and b_symbol wrap a single string_view too.
struct b_utf8 {
    static constexpr auto type_id = type::k_utf8;
    explicit b_utf8(std::string_view v) : value(v) {}
    std::string_view value;
};

struct b_document {
    static constexpr auto type_id = type::k_document;
    document::view value;
};

struct b_array {
    static constexpr auto type_id = type::k_array;
    array::view value;
};

// An aggregate filled by position, so the field order is part of its use: subtype, byte count,
// then pointer.
struct b_binary {
    static constexpr auto type_id = type::k_binary;
    binary_sub_type sub_type;
    std::uint32_t size;
    const std::uint8_t* bytes;
};

// Carries no payload: the type is the whole value, as with null, maxkey and minkey.
struct b_undefined {
    static constexpr auto type_id = type::k_undefined;
};

struct b_oid {
    static constexpr auto type_id = type::k_oid;
    oid value;
};

struct b_bool {
    static constexpr auto type_id = type::k_bool;
    bool value;
};

// A BSON date: milliseconds since 1970-01-01 00:00:00 UTC.
struct b_date {
    static constexpr auto type_id = type::k_date;
    explicit b_date(std::chrono::milliseconds v) : value(v) {}
    // Negative before the epoch: -1 is one millisecond before 1970 began.
    std::int64_t to_int64() const { return value.count(); }
    std::chrono::milliseconds value;
};

struct b_null {
    static constexpr auto type_id = type::k_null;
};

// Neither view needs a closing NUL, but neither may contain one if a types::value is to be built
// from it.
struct b_regex {
    static constexpr auto type_id = type::k_regex;
    explicit b_regex(std::string_view r, std::string_view o = {}) : regex(r), options(o) {}
    std::string_view regex;
    std::string_view options;
};

struct b_dbpointer {
    static constexpr auto type_id = type::k_dbpointer;
    std::string_view collection;
    oid value;
};

struct b_code {
    static constexpr auto type_id = type::k_code;
    explicit b_code(std::string_view c) : code(c) {}
    std::string_view code;
};

struct b_symbol {
    static constexpr auto type_id = type::k_symbol;
    explicit b_symbol(std::string_view s) : symbol(s) {}
    std::string_view symbol;
};

struct b_codewscope {
    static constexpr auto type_id = type::k_codewscope;
    std::string_view code;
    document::view scope;
};

struct b_int32 {
    static constexpr auto type_id = type::k_int32;
    std::int32_t value;
};

// Two integers of the same type, so swapping them in a brace initialiser compiles without
// complaint. The increment comes first, as in the low half of BSON's 64-bit timestamp.
struct b_timestamp {
    static constexpr auto type_id = type::k_timestamp;
    std::uint32_t increment;
    std::uint32_t timestamp;
};

struct b_int64 {
    static constexpr auto type_id = type::k_int64;
    std::int64_t value;
};

struct b_decimal128 {
    static constexpr auto type_id = type::k_decimal128;
    decimal128 value;
};

struct b_maxkey {
    static constexpr auto type_id = type::k_maxkey;
};

struct b_minkey {
    static constexpr auto type_id = type::k_minkey;
};

}  // namespace types

}  // namespace bsoncxx

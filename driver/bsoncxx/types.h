#pragma once
// BSON type codes, with the names the rest of the program prints for them.
#include <chrono>
#include <cstdint>
#include <string>

namespace bsoncxx {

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

namespace types {

// A BSON date: milliseconds since 1970-01-01 00:00:00 UTC.
struct b_date {
    explicit b_date(std::chrono::milliseconds v) : value(v) {}
    std::chrono::milliseconds value;
};

}  // namespace types

}  // namespace bsoncxx

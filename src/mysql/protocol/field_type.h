#pragma once
// Column types and column flags of result-set column definitions, with the protocol's
// numbers (the engine's enum_field_types), so that no header of ours includes the engine's.
#include <cstdint>

namespace tarnelsql {
namespace mysql {
namespace protocol {

enum class field_type : uint8_t {
    decimal = 0,
    tiny = 1,
    short_int = 2,
    long_int = 3,
    float_num = 4,
    double_num = 5,
    null = 6,
    timestamp = 7,
    longlong = 8,
    int24 = 9,
    date = 10,
    time = 11,
    datetime = 12,
    year = 13,
    newdate = 14,
    varchar = 15,
    bit = 16,
    newdecimal = 246,
    enum_type = 247,
    set = 248,
    tiny_blob = 249,
    medium_blob = 250,
    long_blob = 251,
    blob = 252,
    var_string = 253,
    string = 254,
    geometry = 255,
};

namespace column_flags {

constexpr uint16_t not_null = 0x0001;
constexpr uint16_t binary = 0x0080;
constexpr uint16_t timestamp = 0x0400;

}  // namespace column_flags

}  // namespace protocol
}  // namespace mysql
}  // namespace tarnelsql

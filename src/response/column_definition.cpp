#include "response/column_definition.h"

#include "exception.h"
#include "mysql/charset.h"
#include "mysql/protocol/field_type.h"

namespace tarnelsql {
namespace response {

namespace {

using bsoncxx::type;
using mysql::protocol::field_type;

// Room for the longest decimal128 text: sign, 34 digits, point and a four-digit exponent.
constexpr uint32_t decimal128_text_length = 43;
// MySQL's "not a fixed number of decimals".
constexpr uint8_t not_fixed_decimals = 31;

void set(column_definition& col, field_type t, uint32_t length, uint16_t charset) {
    col.type = static_cast<uint8_t>(t);
    col.length = length;
    col.charset = charset;
}

}  // namespace

column_definition describe_column(const std::string& display_name, const std::string& projected_name,
                                  bsoncxx::type btype, const std::string& table_name, const std::string& db) {
    column_definition col;
    col.name = display_name;
    col.projected_name = projected_name;
    col.btype = btype;
    col.table_name = table_name;
    col.db = db;
    col.charset = mysql::charset::binary;

    switch (btype) {
        case type::k_double:
            set(col, field_type::double_num, 22, mysql::charset::binary);
            col.decimals = not_fixed_decimals;
            break;
        case type::k_utf8: set(col, field_type::var_string, 65535, mysql::charset::utf8_general_ci); break;
        case type::k_binary:
        case type::k_regex:
        case type::k_code:
        case type::k_codewscope: set(col, field_type::medium_blob, 16777216, mysql::charset::utf8_general_ci); break;
        case type::k_oid: set(col, field_type::var_string, 24, mysql::charset::latin1_swedish_ci); break;
        case type::k_bool: set(col, field_type::tiny, 1, mysql::charset::binary); break;
        case type::k_date:
            set(col, field_type::timestamp, 20, mysql::charset::binary);
            col.flags = mysql::protocol::column_flags::timestamp;
            break;
        case type::k_int32: set(col, field_type::long_int, 11, mysql::charset::binary); break;
        case type::k_int64: set(col, field_type::longlong, 22, mysql::charset::binary); break;
        // Sent as its decimal text, which a client reads back without loss.
        case type::k_decimal128:
            set(col, field_type::newdecimal, decimal128_text_length, mysql::charset::binary);
            col.decimals = not_fixed_decimals;
            break;
        // Their values are sent as extended-JSON text.
        case type::k_timestamp:
        case type::k_minkey:
        case type::k_maxkey: set(col, field_type::var_string, 65535, mysql::charset::utf8_general_ci); break;
        case type::k_document:
        case type::k_array: throw column_type_not_supported(btype);
        // null, undefined, DBPointer, symbol and codes of no BSON type: their values are
        // always NULL.
        default: set(col, field_type::null, 0, mysql::charset::binary); break;
    }
    return col;
}

void show_as_decimal(column_definition& col, unsigned precision, unsigned scale) {
    // Room for every digit, the point and a sign, as MySQL counts them.
    set(col, field_type::newdecimal, precision + (scale > 0 ? 1 : 0) + 1, mysql::charset::binary);
    col.decimals = static_cast<uint8_t>(scale);
}

void show_with_decimals(column_definition& col, unsigned decimals) {
    col.decimals = static_cast<uint8_t>(decimals < not_fixed_decimals ? decimals : not_fixed_decimals);
}

void show_as_date(column_definition& col) {
    set(col, field_type::date, 10, mysql::charset::binary);
    col.flags = mysql::protocol::column_flags::binary;
}

void show_as_datetime(column_definition& col, unsigned digits) {
    // "YYYY-MM-DD hh:mm:ss", then a point and the digits where there are any.
    set(col, field_type::timestamp, digits > 0 ? 20 + digits : 19, mysql::charset::binary);
    col.flags = mysql::protocol::column_flags::timestamp;
    col.decimals = static_cast<uint8_t>(digits);
    col.second_digits = digits;
}

bool shows_days(const column_definition& col) { return col.type == static_cast<uint8_t>(field_type::date); }

bool shows_decimal(const column_definition& col) { return col.type == static_cast<uint8_t>(field_type::newdecimal); }

std::optional<unsigned> fixed_scale(const column_definition& col) {
    const bool number = col.type == static_cast<uint8_t>(field_type::newdecimal) ||
                        col.type == static_cast<uint8_t>(field_type::double_num);
    if (!number || col.decimals >= not_fixed_decimals) return {};
    return col.decimals;
}

}  // namespace response
}  // namespace tarnelsql

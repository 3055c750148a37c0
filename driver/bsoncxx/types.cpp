/*
 * Turns BSON type codes and binary subtypes into fixed names, with one switch for each
 * enumeration; a number that matches no case gets "?" rather than an error.
 */
#include "bsoncxx/types.h"

namespace bsoncxx {

// The switch has no default, so a compiler that warns about unhandled enumerators can point at a
// newly added one. A byte cast to type, such as 0x20, matches no case and reaches the last return.
std::string to_string(type t) {
    switch (t) {
        case type::k_double: return "double";
        case type::k_utf8: return "utf8";
        case type::k_document: return "document";
        case type::k_array: return "array";
        case type::k_binary: return "binary";
        case type::k_undefined: return "undefined";
        case type::k_oid: return "oid";
        case type::k_bool: return "bool";
        case type::k_date: return "date";
        case type::k_null: return "null";
        case type::k_regex: return "regex";
        case type::k_dbpointer: return "dbpointer";
        case type::k_code: return "code";
        case type::k_symbol: return "symbol";
        case type::k_codewscope: return "codewscope";
        case type::k_int32: return "int32";
        case type::k_timestamp: return "timestamp";
        case type::k_int64: return "int64";
        case type::k_decimal128: return "decimal128";
        case type::k_maxkey: return "maxkey";
        case type::k_minkey: return "minkey";
    }
    return "?";
}

}  // namespace bsoncxx

namespace bsoncxx {

// Matches exact values, not ranges: 0x80 gives "user", while 0x81 gives "?".
std::string to_string(binary_sub_type t) {
    switch (t) {
        case binary_sub_type::k_binary: return "binary";
        case binary_sub_type::k_function: return "function";
        case binary_sub_type::k_binary_deprecated: return "binary_deprecated";
        case binary_sub_type::k_uuid_deprecated: return "uuid_deprecated";
        case binary_sub_type::k_uuid: return "uuid";
        case binary_sub_type::k_md5: return "md5";
        case binary_sub_type::k_user: return "user";
    }
    return "?";
}

}  // namespace bsoncxx

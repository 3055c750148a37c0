/*
 * A fixed table keyed on the type alone: a string column is announced as 99 however long its
 * values are.
 */
#include "utils/type_width.h"

namespace tarnelsql::utils {

int bytes_for_type(bsoncxx::type t) {
    switch (t) {
        case bsoncxx::type::k_double: return 9;
        case bsoncxx::type::k_utf8: return 99;
        case bsoncxx::type::k_array: return 60;
        case bsoncxx::type::k_binary: return 99;
        case bsoncxx::type::k_oid: return 12;
        case bsoncxx::type::k_bool: return 1;
        case bsoncxx::type::k_date: return 8;
        // Zero already falls under the header's "sent as NULL" rule, as the -1 below does.
        case bsoncxx::type::k_null: return 0;
        case bsoncxx::type::k_regex: return 99;
        case bsoncxx::type::k_code: return 99;
        case bsoncxx::type::k_codewscope: return 99;
        case bsoncxx::type::k_int32: return 4;
        case bsoncxx::type::k_timestamp: return 8;
        case bsoncxx::type::k_int64: return 8;
        case bsoncxx::type::k_maxkey: return 99;
        case bsoncxx::type::k_minkey: return 99;
        // A new type needs its own case above, or its values are sent as NULL.
        default: return -1;  // document, undefined, dbpointer, symbol, decimal128, unknown
    }
}

}  // namespace tarnelsql::utils

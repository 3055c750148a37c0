#include "value_compare.h"

#include <cstring>
#include <string>

namespace standin {
namespace {

int bracket(const bson_iter_t* value) {
    if (!value) return 1;
    switch (bson_iter_type(value)) {
        case BSON_TYPE_MINKEY: return 0;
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
        case BSON_TYPE_MAXKEY: return 13;
        default: return 12;
    }
}

template <typename T>
int three_way(T a, T b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

std::string text(const bson_iter_t* value) {
    uint32_t length = 0;
    const char* data = BSON_ITER_HOLDS_UTF8(value) ? bson_iter_utf8(value, &length) : bson_iter_symbol(value, &length);
    return std::string(data, length);
}

// Documents, arrays and other types compare by their bytes: enough for equality and a stable order.
int compare_raw(const bson_iter_t* a, const bson_iter_t* b) {
    bson_t wrap_a = BSON_INITIALIZER, wrap_b = BSON_INITIALIZER;
    bson_append_iter(&wrap_a, "", 0, a);
    bson_append_iter(&wrap_b, "", 0, b);
    int result = three_way(wrap_a.len, wrap_b.len);
    if (result == 0) result = std::memcmp(bson_get_data(&wrap_a), bson_get_data(&wrap_b), wrap_a.len);
    bson_destroy(&wrap_a);
    bson_destroy(&wrap_b);
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

}  // namespace

bool same_bracket(const bson_iter_t* a, const bson_iter_t* b) { return bracket(a) == bracket(b); }

int compare_values(const bson_iter_t* a, const bson_iter_t* b) {
    int rank = three_way(bracket(a), bracket(b));
    if (rank != 0 || !a || !b) return rank;
    switch (bracket(a)) {
        case 1: return 0;
        case 2:
            if (!BSON_ITER_HOLDS_DOUBLE(a) && !BSON_ITER_HOLDS_DOUBLE(b))
                return three_way(bson_iter_as_int64(a), bson_iter_as_int64(b));
            return three_way(bson_iter_as_double(a), bson_iter_as_double(b));
        case 3: {
            int result = text(a).compare(text(b));
            return result < 0 ? -1 : (result > 0 ? 1 : 0);
        }
        case 8: return three_way(bson_iter_bool(a), bson_iter_bool(b));
        case 9: return three_way(bson_iter_date_time(a), bson_iter_date_time(b));
        default: return compare_raw(a, b);
    }
}

}  // namespace standin

#include "query/union_type.h"

#include "query/expr.h"
#include "query/expr_kinds.h"

namespace tarnelsql::query {

namespace {

using bsoncxx::type;

// The numbers in widening order; a type that is no number ranks 0.
int number_rank(type t) {
    switch (t) {
        case type::k_bool: return 1;
        case type::k_int32: return 2;
        case type::k_int64: return 3;
        case type::k_decimal128: return 4;
        case type::k_double: return 5;
        default: return 0;
    }
}

}  // namespace

type union_column_type(type a, type b) {
    if (a == b) return a;
    if (a == type::k_null) return b;
    if (b == type::k_null) return a;
    const int rank_a = number_rank(a);
    const int rank_b = number_rank(b);
    if (rank_a > 0 && rank_b > 0) return rank_a > rank_b ? a : b;
    // A text column takes every value and sends it as its text.
    return type::k_utf8;
}

union_conversion union_member_conversion(type column, type member) {
    if (column == member) return union_conversion::none;
    if (column == type::k_utf8 && (number_rank(member) > 0 || member == type::k_date)) return union_conversion::text;
    if (number_rank(column) > 1 && member == type::k_bool) return union_conversion::number;
    return union_conversion::none;
}

type union_value_type(const expr& item) {
    return traits(item.get_type()).date_value ? type::k_date : item.get_result_type();
}

union_conversion union_member_conversion(type column, const expr& item) {
    return item.is_null() ? union_conversion::none : union_member_conversion(column, union_value_type(item));
}

}  // namespace tarnelsql::query

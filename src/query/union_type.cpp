/*
 * Settles one type for a UNION column and says how each member's value is brought to it. Each item
 * is first typed alone, two such types are then merged into one, and the merged type is compared
 * with a member's own to pick the conversion. The functions keep no state.
 */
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

union_column union_item_type(const expr& item) {
    if (item.is_null()) return {};
    // Asked before the result type, which may be text for an item whose pipeline values are dates.
    if (item.date_valued()) return {type::k_date, item.is_day_only()};
    return {item.get_result_type(), false};
}

union_column union_column_type(union_column a, union_column b) {
    if (a == b) return a;
    if (a.type == type::k_null) return b;
    if (b.type == type::k_null) return a;
    // A DATE beside a DATETIME: the day at midnight.
    if (a.type == type::k_date && b.type == type::k_date) return {type::k_date, false};
    const int rank_a = number_rank(a.type);
    const int rank_b = number_rank(b.type);
    // An int64 (3) beside a decimal128 (4) gives decimal128; rank 0 on either side falls through
    // to text.
    if (rank_a > 0 && rank_b > 0) return rank_a > rank_b ? a : b;
    // A text column takes every value and sends it as its text.
    return {type::k_utf8, false};
}

union_conversion union_member_conversion(union_column column, union_column member) {
    // Only the BSON types are compared, so a DATE in a DATETIME column stays as it is, already a
    // date at midnight.
    if (column.type == member.type) return union_conversion::none;
    if (column.type == type::k_utf8 && (number_rank(member.type) > 0 || member.type == type::k_date))
        return union_conversion::text;
    if (number_rank(column.type) > 1 && member.type == type::k_bool) return union_conversion::number;
    return union_conversion::none;
}

union_conversion union_member_conversion(union_column column, const expr& item) {
    // A quotient's member already writes the text itself, so converting here would repeat the
    // work.
    if (item.is_null() || writes_quotient_text(column, item)) return union_conversion::none;
    return union_member_conversion(column, union_item_type(item));
}

bool writes_quotient_text(union_column column, const expr& item) {
    return column.type == type::k_utf8 && is_whole_quotient(item);
}

}  // namespace tarnelsql::query

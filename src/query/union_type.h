#pragma once
// The type of a UNION's column, from the types its members give it, and what a member's value
// becomes in it.
#include "bsoncxx/types.h"

namespace tarnelsql::query {

class expr;

// MySQL's type of a UNION column or of one member's item: a BSON type, and of a date whether
// it is a DATE (a day without a time; its values are dates at midnight in the pipeline).
struct union_column {
    bsoncxx::type type = bsoncxx::type::k_null;
    bool day_only = false;

    bool operator==(const union_column& other) const { return type == other.type && day_only == other.day_only; }
    bool operator!=(const union_column& other) const { return !(*this == other); }
};

// The type of the item's values in the pipeline: STR_TO_DATE, NOW and the date casts make
// dates though the client is shown texts; a NULL has the null type.
union_column union_item_type(const expr& item);

// As MySQL merges two members' column types: NULL takes the other's, numbers the widest number
// (an integer with a double is a double), a DATE with a DATETIME is a DATETIME, two equal
// types stay, anything else is text.
union_column union_column_type(union_column a, union_column b);

// What a member's value of type `member` is turned into before the union compares and sorts
// it: a number, condition or date in a text column becomes MySQL's text of it, a condition in
// a number column 1 or 0.
enum class union_conversion { none, text, number };
union_conversion union_member_conversion(union_column column, union_column member);
// The conversion of a member's select item; a NULL is NULL in every column.
union_conversion union_member_conversion(union_column column, const expr& item);
// Whether the member writes the item's text where it computes it: a quotient of integers in a
// text column, whose text needs its operands.
bool writes_quotient_text(union_column column, const expr& item);

}  // namespace tarnelsql::query

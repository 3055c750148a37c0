#pragma once
// The type of a UNION's column, from the types its members give it, and what a member's value
// becomes in it.
#include "bsoncxx/types.h"

namespace tarnelsql::query {

// As MySQL merges two members' column types: NULL takes the other's, numbers the widest number
// (an integer with a double is a double), two equal types stay, anything else is text.
bsoncxx::type union_column_type(bsoncxx::type a, bsoncxx::type b);

// What a member's value of type `member` is turned into before the union compares and sorts
// it: a number, condition or date in a text column becomes MySQL's text of it, a condition in
// a number column 1 or 0.
enum class union_conversion { none, text, number };
union_conversion union_member_conversion(bsoncxx::type column, bsoncxx::type member);

class expr;
// The type of the item's values in the pipeline: STR_TO_DATE, NOW and the date casts make
// dates though the client is shown texts.
bsoncxx::type union_value_type(const expr& item);
// The conversion of a member's select item; a NULL is NULL in every column.
union_conversion union_member_conversion(bsoncxx::type column, const expr& item);

}  // namespace tarnelsql::query

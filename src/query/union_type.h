#pragma once
// The type of a UNION's column, from the types its members give it.
#include "bsoncxx/types.h"

namespace tarnelsql::query {

// As MySQL merges two members' column types: NULL takes the other's, numbers the widest number
// (an integer with a double is a double), two equal types stay, anything else is text.
bsoncxx::type union_column_type(bsoncxx::type a, bsoncxx::type b);

}  // namespace tarnelsql::query

#pragma once
// The rows of a SHOW form that the gateway answers from its own data, filtered as MySQL
// filters them: LIKE on the first column, WHERE over the columns named in any letter case.
#include "query/query.h"

class Item;

namespace tarnelsql::query {

// Keeps the rows that `like` (may be null) and `where` (may be null) accept. Column names
// ignore letter case; texts compare as MySQL's default collation compares them (letter case
// and trailing blanks ignored), a text with a number as the number it begins with.
// unknown_column for a name no row has; not_supported for a condition other than
// comparisons, IN, BETWEEN, LIKE, IS [NOT] NULL, NOT, AND and OR of columns and literals.
void filter_shown_rows(response::documents_t& rows, const std::string* like, Item* where);

}  // namespace tarnelsql::query

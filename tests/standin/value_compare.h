#pragma once
// The server's order of values (value.h) over libbson iterators, as sorts and "find" use it.
#include <bson/bson.h>

namespace standin {

// `a` or `b` null stands for a missing field, which orders and matches like BSON null.
int compare_values(const bson_iter_t* a, const bson_iter_t* b);

// Whether both values fall in the same type bracket (a comparison such as $gt needs it).
bool same_bracket(const bson_iter_t* a, const bson_iter_t* b);

}  // namespace standin

#pragma once
// Orders BSON values the way the server does for the types tests use: values of different
// type brackets (null, numbers, strings, objects, arrays, ...) order by bracket, numbers
// compare by value whatever their width.
#include <bson/bson.h>

namespace standin {

// `a` or `b` null stands for a missing field, which orders and matches like BSON null.
int compare_values(const bson_iter_t* a, const bson_iter_t* b);

// Whether both values fall in the same type bracket (a comparison such as $gt needs it).
bool same_bracket(const bson_iter_t* a, const bson_iter_t* b);

}  // namespace standin

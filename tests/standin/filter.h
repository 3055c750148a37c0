#pragma once
// Query filters as "$match" and "find" use them: equality, $eq $ne $gt $gte $lt $lte $in $nin
// $exists $not $regex $elemMatch and the server's $inBetween [low, high] per field (dotted
// paths reach into sub-documents and through arrays; an array matches when it or one of its
// elements does), "$in"/"$nin" with a subquery {"$ns", "$q", "$p"}, $and $or $nor, and "$expr"
// (an aggregation expression, expression.h, whose truth decides). Any other operator fails
// the command, so a test never passes on a filter that was silently ignored.
#include <bson/bson.h>

#include <string_view>

#include "expression.h"

namespace standin {

// Whether `name` ("$gt", "$elemMatch", "$expr", ...) is a query operator the filter knows.
bool is_query_operator(std::string_view name);

// Throws command_error for an operator it cannot evaluate.
bool matches(const bson_t* doc, const bson_t* filter, const evaluation_context& context = {});

}  // namespace standin

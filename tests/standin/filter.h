#pragma once
// Query filters as "$match" and "find" use them: equality, $eq $ne $gt $gte $lt $lte $in $nin
// $exists per field (dotted paths reach into sub-documents), $and $or $nor, and "$expr" (an
// aggregation expression, expression.h, whose truth decides). Any other operator fails the
// command, so a test never passes on a filter that was silently ignored.
#include <bson/bson.h>

#include "expression.h"

namespace standin {

// Throws command_error for an operator it cannot evaluate.
bool matches(const bson_t* doc, const bson_t* filter, const evaluation_context& context = {});

}  // namespace standin

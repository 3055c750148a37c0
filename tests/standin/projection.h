#pragma once
// Projections as "$project" and "find" use them: fields kept (1 or true) or dropped (0 or
// false), "*": 1 for every field, and any other value as an expression (expression.h); a
// computed field that is missing is left out. "_id" comes first unless dropped.
#include "document.h"
#include "expression.h"

namespace standin {

// Throws command_error for an expression it cannot evaluate.
document project(const bson_t* doc, const bson_t* projection_doc, const evaluation_context& context = {});

}  // namespace standin

#pragma once
// Projections as "$project" and "find" use them: fields kept (1 or true) or dropped (0 or
// false), "*": 1 for every field, "$path" references, {"$literal": value} and plain
// constants. "_id" comes first unless dropped; other expressions fail the command.
#include "document.h"

namespace standin {

// Throws command_error for an expression it cannot evaluate.
document project(const bson_t* doc, const bson_t* projection_doc);

}  // namespace standin

#pragma once
// Lookups in BSON documents shared by the result-row code and the backend helpers.
#include <string>

#include "bsoncxx/document.h"

namespace tarnelsql::utils {

// The element reached along the dotted path `key` ("a.b.c"): each component but the last
// names a member whose value is a document to descend into. The walk stops at the first
// member that is no document (a scalar or an array) and gives that member; a missing member
// gives the end iterator (all end iterators compare equal).
bsoncxx::document::view::const_iterator find_element(bsoncxx::document::view view, std::string key);

}  // namespace tarnelsql::utils

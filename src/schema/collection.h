#pragma once
// What the catalogue records of one table: its columns under their stored names, and
// its row count.
#include <cstddef>
#include <map>
#include <set>
#include <string>

#include "bsoncxx/types.h"

namespace tarnelsql {
namespace schema {

struct column {
    bsoncxx::type type = bsoncxx::type::k_utf8;
    // The stored name ends with "[]": the column itself holds an array.
    bool array = false;
};

// Stored column name ("items[].price") to its description, in byte order.
struct collection : std::map<std::string, column> {
    std::size_t rows = 0;
};

// Plain dotted paths, the answer of the array lookups.
using strings = std::set<std::string>;

}  // namespace schema
}  // namespace tarnelsql

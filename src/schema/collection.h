#pragma once
// What the catalogue records of one table: its columns under their stored names, and
// its row count.
#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <unordered_set>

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

// A table's columns under their plain dotted paths, the names kept hashed as well: name
// resolution asks each table of a statement about every name it meets.
struct plain_collection : collection {
    bool holds(const std::string& name) const { return names.count(name) > 0; }

    // The map's keys; whoever adds a column adds its name.
    std::unordered_set<std::string> names;
};

// Plain dotted paths, the answer of the array lookups.
using strings = std::set<std::string>;

}  // namespace schema
}  // namespace tarnelsql

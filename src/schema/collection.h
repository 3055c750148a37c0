#pragma once
// What the catalogue records of one table: its columns under their stored names, and
// its row count.
#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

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

// A table's columns under their plain dotted paths, kept hashed as well: name resolution
// asks each table of a statement about every name it meets.
struct plain_collection : collection {
    bool holds(const std::string& name) const { return hashed.count(name) > 0; }
    // The column's description, nullptr for none.
    const column* find_hashed(const std::string& name) const {
        const auto found = hashed.find(name);
        return found == hashed.end() ? nullptr : &found->second;
    }

    // The map's entries again; whoever adds or changes a column does so in both.
    std::unordered_map<std::string, column> hashed;
    // The plain paths in the catalogue's own order (the order its column records came in),
    // the order `*`, DESCRIBE and SHOW CREATE TABLE list them in.
    std::vector<std::string> order;
    // Some stored name holds "[]". Without one each plain path is its own stored name, and
    // its description here is the stored column's.
    bool stores_arrays = false;

    // The column's own spelling of `name`, letter case ignored as SQL ignores it in column
    // names: nullptr when no column has it. `ambiguous` tells that two columns differ only
    // by case (nullptr then too).
    const std::string* spelling(const std::string& name, bool& ambiguous) const;
    // Records a plain path in `folded`; whoever adds a column calls it.
    void fold(const std::string& name);

private:
    // The plain paths by their lower-case form; a form two paths share maps to the empty text.
    std::unordered_map<std::string, std::string> _folded;
    bool _has_case_twins = false;
};

// Plain dotted paths, the answer of the array lookups.
using strings = std::set<std::string>;

}  // namespace schema
}  // namespace tarnelsql

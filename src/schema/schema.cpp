/*
 * Holds the catalogue of tables and answers questions about their columns, arrays and sizes. Each
 * table is kept in two forms that add_column() fills together: by stored names, where "[]" marks
 * an array, and by plain dotted paths as statements write them. Lookups first find the table, with
 * the built-in information schema views as a fallback, then turn the plain path into a stored name
 * by probing the sorted stored names. For an unknown table some queries give a neutral answer and
 * others throw unknown_table, so callers must know which kind they use.
 */
#include "schema/schema.h"

#include <boost/algorithm/string/erase.hpp>

#include "exception.h"
#include "utils/text.h"

namespace tarnelsql {
namespace schema {
namespace {

const std::string array_suffix = "[]";

// Drops every mark, so "a[].b[]" gives "a.b" and two stored names can share one plain path.
std::string plain_path(const std::string& stored_name) {
    return boost::algorithm::erase_all_copy(stored_name, array_suffix);
}

// At least one stored name begins with the prefix.
bool has_prefix(const collection& table, const std::string& prefix) {
    // In byte order the names with a common prefix stand together, and lower_bound() gives the
    // first of them, so one look is enough.
    auto it = table.lower_bound(prefix);
    return it != table.end() && it->first.compare(0, prefix.size(), prefix) == 0;
}

// The stored name of a dotted path in the table's columns.
std::string stored_name(const collection& table, const std::string& column) {
    // Tries each component as an array first and takes the mark back if no stored name begins that
    // way. With "items[].price" stored, "items.price" first gives "items[]", which is kept, then
    // "items[].price[]", which is cut to "items[].price". The result is not checked to exist: an
    // unknown path also yields a name.
    std::string result;
    // Components "a", ".b", ".c"; a dot in the first position does not cut.
    std::size_t start = 0;
    while (start < column.size()) {
        // Searching from start + 1 steps over the dot that opens this component; otherwise `end`
        // would equal `start` and the loop would not advance.
        std::size_t end = column.find('.', start + 1);
        if (end == std::string::npos) end = column.size();
        result.append(column, start, end - start);
        result += array_suffix;
        if (!has_prefix(table, result)) result.resize(result.size() - array_suffix.size());
        start = end;
    }
    return result;
}

std::string lower(const std::string& name) {
    std::string result(name);
    for (char& c : result) c = utils::ascii_lower(c);
    return result;
}

}  // namespace

const std::string* plain_collection::spelling(const std::string& name, bool& ambiguous) const {
    ambiguous = false;
    // Most names are written as the catalogue spells them.
    if (!_has_case_twins) {
        // Skipped once any two columns differ only by case: with "Id" and "ID" present, even an
        // exact "Id" must be reported as ambiguous.
        const auto exact = hashed.find(name);
        if (exact != hashed.end()) return &exact->first;
    }
    const auto found = _folded.find(lower(name));
    if (found == _folded.end()) return nullptr;
    ambiguous = found->second.empty();
    return ambiguous ? nullptr : &found->second;
}

// Adding the same spelling again changes nothing. "Id" followed by "ID" empties the entry for
// "id", and later calls leave it empty, so the ambiguity does not depend on the order of the
// columns.
void plain_collection::fold(const std::string& name) {
    auto [entry, fresh] = _folded.emplace(lower(name), name);
    if (fresh || entry->second == name) return;
    entry->second.clear();
    _has_case_twins = true;
}

// An unknown table or column reads as text, so the answer does not show whether the column exists;
// has_column() does.
bsoncxx::type schema::get_type(const std::string& db, const std::string& table, const std::string& column) const {
    const stored_table* known = find_table(db, table);
    if (known == nullptr) return bsoncxx::type::k_utf8;
    const collection& columns = known->stored;
    // A table without arrays stores every column under its plain path.
    const auto stored = known->has_arrays() ? columns.find(stored_name(columns, column)) : columns.find(column);
    return stored == columns.end() ? bsoncxx::type::k_utf8 : stored->second.type;
}

// True only for a recorded column, not for a mere parent: with only "items[].price" stored,
// "items" becomes "items[]", which has no entry.
bool schema::has_column(const std::string& db, const std::string& table, const std::string& column) const {
    const stored_table* known = find_table(db, table);
    if (known == nullptr) return false;
    const collection& columns = known->stored;
    return (known->has_arrays() ? columns.find(stored_name(columns, column)) : columns.find(column)) != columns.end();
}

void schema::ensure_collection(const std::string& db, const std::string& table) const {
    if (!has_collection(db, table)) throw unknown_table(table);
}

const plain_collection& schema::columns(const query::collection& c) const {
    const stored_table* known = find_table(c.db, c.name);
    if (known == nullptr) throw unknown_table(c.name);
    return known->plain;
}

// Empty for an unknown table; an unknown column still gets a name back.
std::string schema::get_actual_field_name(const std::string& db, const std::string& table,
                                          const std::string& column) const {
    const stored_table* known = find_table(db, table);
    if (known == nullptr) return std::string();
    return known->has_arrays() ? stored_name(known->stored, column) : column;
}

strings schema::arrays(const std::string& db, const std::string& table, const std::string& column) const {
    strings result;
    const std::string stored = get_actual_field_name(db, table, column);
    // Each mark ends the path of one array. For "a[].b[].c" the marks at 1 and 5 give "a" and
    // "a.b"; an empty stored name gives an empty set.
    for (std::size_t pos = stored.find(array_suffix); pos != std::string::npos;
         pos = stored.find(array_suffix, pos + array_suffix.size())) {
        result.insert(plain_path(stored.substr(0, pos)));
    }
    return result;
}

// Leaves the arrays that enclose the column, without the column itself: "a.b" stored as "a[].b[]"
// gives just "a".
strings schema::arrays_of_subdocs(const std::string& db, const std::string& table, const std::string& column) const {
    strings result = arrays(db, table, column);
    result.erase(column);
    return result;
}

bool schema::compare(const std::string& db1, const std::string& table1, const std::string& db2,
                     const std::string& table2) const {
    const collection* first = find(db1, table1);
    if (first == nullptr) throw unknown_table(table1);
    const collection* second = find(db2, table2);
    if (second == nullptr) throw unknown_table(table2);
    // Strictly less, so tables of equal size compare false both ways, as a sort order requires.
    return first->rows < second->rows;
}

void schema::clear() { _dbs.clear(); }

void schema::add_column(const std::string& db, const std::string& table, const std::string& column_name,
                        bsoncxx::type bson_type) {
    // Creates the database and the table at their first mention.
    auto& entry = _dbs[db][table];
    column& stored = entry.stored[column_name];
    stored.type = bson_type;
    // Looks at the end of the name only: "items[].price" lies inside an array but is not one
    // itself.
    stored.array =
        column_name.size() >= array_suffix.size() &&
        column_name.compare(column_name.size() - array_suffix.size(), array_suffix.size(), array_suffix) == 0;
    if (column_name.find(array_suffix) != std::string::npos) entry.plain.stores_arrays = true;
    // Where a field is recorded both as a scalar and as an array ("a" and "a[]"), the
    // stored name last in byte order, the array form, gives the plain path's description.
    const std::string plain = plain_path(column_name);
    // Remembers which stored name supplied the plain description. The path enters `order` only the
    // first time, so a later "a[]" takes over the description of "a" but not a second place in the
    // list.
    auto [source, fresh] = entry.plain_source.emplace(plain, column_name);
    if (fresh) entry.plain.order.push_back(plain);
    // Strictly greater, so adding the same stored name again still updates its type. If "a[]" came
    // first, "a" stops here.
    if (!fresh && source->second > column_name) return;
    source->second = column_name;
    entry.plain[plain] = stored;
    entry.plain.hashed[plain] = stored;
    entry.plain.fold(plain);
}

void schema::set_collection_size(const std::string& db, const std::string& table, std::size_t size) {
    // Also creates a missing table, which then exists without columns. compare() reads the count
    // from this stored form.
    _dbs[db][table].stored.rows = size;
}

// Looks at this catalogue's own records, without the fallback to the built-in views that
// find_table() has.
bool schema::has_database(const std::string& db) const {
    const auto found = _dbs.find(db);
    return found != _dbs.end() && !found->second.empty();
}

bool schema::has_collection(const std::string& db, const std::string& table) const {
    return find_table(db, table) != nullptr;
}

const schema::stored_table* schema::find_table(const std::string& db, const std::string& name) const {
    const auto in_db = _dbs.find(db);
    if (in_db == _dbs.end()) {
        const schema& views = information_schema_views();
        // The views serve only a catalogue with no "information_schema" of its own; once it has
        // one, a table missing there is unknown. The test on `this` keeps the views' catalogue
        // from calling itself without end.
        return db == "information_schema" && this != &views ? views.find_table(db, name) : nullptr;
    }
    const auto found = in_db->second.find(name);
    return found == in_db->second.end() ? nullptr : &found->second;
}

const collection* schema::find(const std::string& db, const std::string& table) const {
    const auto* known = find_table(db, table);
    return known == nullptr ? nullptr : &known->stored;
}

}  // namespace schema
}  // namespace tarnelsql

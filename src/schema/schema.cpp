#include "schema/schema.h"

#include <boost/algorithm/string/erase.hpp>

#include "exception.h"

namespace tarnelsql {
namespace schema {
namespace {

const std::string array_suffix = "[]";

std::string plain_path(const std::string& stored_name) {
    return boost::algorithm::erase_all_copy(stored_name, array_suffix);
}

// At least one stored name begins with the prefix.
bool has_prefix(const collection& table, const std::string& prefix) {
    auto it = table.lower_bound(prefix);
    return it != table.end() && it->first.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

bsoncxx::type schema::get_type(const std::string& db, const std::string& table, const std::string& column) const {
    const std::string stored = get_actual_field_name(db, table, column);
    if (!has_column(db, table, stored)) return bsoncxx::type::k_utf8;
    return find(db, table)->at(stored).type;
}

void schema::ensure_collection(const std::string& db, const std::string& table) const {
    if (!has_collection(db, table)) throw unknown_table(table);
}

collection schema::columns(const query::collection& c) const {
    ensure_collection(c.db, c.name);
    collection result;
    // Stored names come in byte order, so where a field is recorded both as a scalar and
    // as an array ("a" and "a[]") the array form comes later and wins.
    for (const auto& [stored, description] : *find(c.db, c.name)) result[plain_path(stored)] = description;
    return result;
}

std::string schema::get_actual_field_name(const std::string& db, const std::string& table,
                                          const std::string& column) const {
    std::string result;
    const collection* known = find(db, table);
    if (known == nullptr) return result;
    // Components "a", ".b", ".c"; a dot in the first position does not cut.
    std::size_t start = 0;
    while (start < column.size()) {
        std::size_t end = column.find('.', start + 1);
        if (end == std::string::npos) end = column.size();
        result.append(column, start, end - start);
        if (has_prefix(*known, result + array_suffix)) result += array_suffix;
        start = end;
    }
    return result;
}

strings schema::arrays(const std::string& db, const std::string& table, const std::string& column) const {
    strings result;
    const std::string stored = get_actual_field_name(db, table, column);
    for (std::size_t pos = stored.find(array_suffix); pos != std::string::npos;
         pos = stored.find(array_suffix, pos + array_suffix.size())) {
        result.insert(plain_path(stored.substr(0, pos)));
    }
    return result;
}

strings schema::arrays_of_subdocs(const std::string& db, const std::string& table, const std::string& column) const {
    strings result = arrays(db, table, column);
    result.erase(column);
    return result;
}

bool schema::compare(const std::string& db1, const std::string& table1, const std::string& db2,
                     const std::string& table2) const {
    ensure_collection(db1, table1);
    ensure_collection(db2, table2);
    return find(db1, table1)->rows < find(db2, table2)->rows;
}

void schema::clear() { _dbs.clear(); }

void schema::add_column(const std::string& db, const std::string& table, const std::string& column_name,
                        bsoncxx::type bson_type) {
    column& entry = _dbs[db][table][column_name];
    entry.type = bson_type;
    entry.array = column_name.size() >= array_suffix.size() &&
                  column_name.compare(column_name.size() - array_suffix.size(), array_suffix.size(), array_suffix) == 0;
}

void schema::set_collection_size(const std::string& db, const std::string& table, std::size_t size) {
    _dbs[db][table].rows = size;
}

bool schema::has_db(const std::string& db) const { return _dbs.count(db) > 0; }

bool schema::has_collection(const std::string& db, const std::string& table) const {
    return has_db(db) && _dbs.at(db).count(table) > 0;
}

bool schema::has_column(const std::string& db, const std::string& table, const std::string& column) const {
    return has_collection(db, table) && _dbs.at(db).at(table).count(column) > 0;
}

const collection* schema::find(const std::string& db, const std::string& table) const {
    if (!has_collection(db, table)) return nullptr;
    return &_dbs.at(db).at(table);
}

}  // namespace schema
}  // namespace tarnelsql

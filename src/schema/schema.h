#pragma once
// The schema catalogue: per database and table the columns with their BSON types, the
// array fields on each column's path, and the row count. Filled in one go by a loader,
// then only read. Names are compared byte for byte.
//
// A column is stored under its dotted path with "[]" after every field whose value is an
// array ("items[].codes[]"); callers speak in plain dotted paths ("items.codes").
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "bsoncxx/types.h"
#include "mongocxx/database.h"
#include "query/collection.h"
#include "schema/collection.h"

namespace tarnelsql {
namespace schema {

// The value a column of the information schema has in every row, whatever the backend's
// documents hold; null for a column read from them.
const char* information_schema_constant(const query::collection& c, std::string_view column);

class schema {
public:
    // The gateway's loader: refills the catalogue from the backend's information-schema
    // collections of `db`. Documents that do not describe a column or a table are logged and
    // skipped. The new content replaces the old only when both reads completed: a failing
    // read leaves the catalogue as it was and its driver exception passes on.
    void initialize(mongocxx::database db);

    // The type recorded for the column; k_utf8 when the table or the column is unknown.
    bsoncxx::type get_type(const std::string& db, const std::string& table, const std::string& column) const;
    // Whether the catalogue records the column: get_type's k_utf8 is then its type, not a default.
    bool has_column(const std::string& db, const std::string& table, const std::string& column) const;
    // Whether the catalogue describes a table of `db`.
    bool has_database(const std::string& db) const;
    // Throws unknown_table when the catalogue does not hold the table.
    void ensure_collection(const std::string& db, const std::string& table) const;
    // The table's columns under their plain dotted paths (rows left 0); unknown_table when
    // the table is unknown. The alias plays no part. Valid until the catalogue is refilled.
    const plain_collection& columns(const query::collection& c) const;
    // The stored name of a dotted path; the empty text when the table is unknown.
    std::string get_actual_field_name(const std::string& db, const std::string& table, const std::string& column) const;
    // The plain paths of every array on the column's path, the column itself included.
    strings arrays(const std::string& db, const std::string& table, const std::string& column) const;
    // The arrays above the column, without the column itself.
    strings arrays_of_subdocs(const std::string& db, const std::string& table, const std::string& column) const;
    // True when the first table has fewer rows than the second; unknown_table for the
    // first unknown one, in argument order.
    bool compare(const std::string& db1, const std::string& table1, const std::string& db2,
                 const std::string& table2) const;

protected:
    void clear();
    // Creates the database and the table as needed; a column already stored under the
    // name is overwritten.
    void add_column(const std::string& db, const std::string& table, const std::string& column_name,
                    bsoncxx::type bson_type);
    void set_collection_size(const std::string& db, const std::string& table, std::size_t size);

private:
    // A table as stored, and its columns under their plain paths, kept side by side so
    // that a statement's many lookups by plain path build nothing.
    struct stored_table {
        collection stored;
        // Its `stores_arrays` tells whether a plain path can differ from its stored name.
        plain_collection plain;
        // The stored name each plain path was taken from.
        std::unordered_map<std::string, std::string> plain_source;
        bool has_arrays() const { return plain.stores_arrays; }
    };
    using tables = std::unordered_map<std::string, stored_table>;

    bool has_collection(const std::string& db, const std::string& table) const;
    // The information schema's tables schemata, tables and columns with MySQL's columns, for
    // every catalogue: the loaders never fill that database.
    static const schema& information_schema_views();
    // The table, or nullptr.
    const stored_table* find_table(const std::string& db, const std::string& name) const;
    // The table's stored columns, or nullptr.
    const collection* find(const std::string& db, const std::string& table) const;

    std::unordered_map<std::string, tables> _dbs;
};

}  // namespace schema
}  // namespace tarnelsql

#pragma once
// One table of a statement: its database, its collection name and the statement's alias.
#include <cstddef>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <unordered_set>

struct TABLE_LIST;

namespace tarnelsql {
namespace query {

// The database whose tables every database holds; the engine matches its name in any case.
inline constexpr std::string_view information_schema = "information_schema";

class collection {
public:
    // The "no collection" value: all three texts empty.
    collection() = default;
    // An empty alias takes the name; the database "information_schema" (any case) folds
    // the database and the name to lower case.
    collection(const std::string& _db, const std::string& _name, const std::string& _alias);
    // From a table entry of the engine's parsed statement (collection_engine.cpp).
    explicit collection(const TABLE_LIST* cursor);

    bool empty() const { return db.empty() && name.empty() && alias.empty(); }
    explicit operator bool() const { return !empty(); }

    // The alias tells the tables of one statement apart; the database most often matches.
    bool operator==(const collection& o) const { return alias == o.alias && name == o.name && db == o.db; }
    bool operator!=(const collection& o) const { return !(*this == o); }
    // By db, then name, then alias, byte for byte.
    bool operator<(const collection& o) const;

    // The collection's name inside its database handle; information-schema tables live
    // in "system.information_schema.".
    std::string full_name() const;
    // The database the backend reads the collection in: `current` for none and for the
    // information schema, whose tables every database holds.
    std::string backend_db(const std::string& current) const;
    // A database qualifier (db.t.col) names this table's database: byte for byte, as MySQL
    // compares database names, the information schema in any case. A derived table has none.
    bool in_database(const std::string& qualifier) const;
    std::size_t hash() const;

    std::string db;
    std::string name;
    std::string alias;
};

// The database the backend reads a table of database `db` in: `current` for none ("") and
// for "information_schema", whose tables every database holds.
std::string backend_db(const std::string& db, const std::string& current);

}  // namespace query
}  // namespace tarnelsql

namespace std {
template <>
struct hash<tarnelsql::query::collection> {
    std::size_t operator()(const tarnelsql::query::collection& c) const { return c.hash(); }
};
}  // namespace std

namespace tarnelsql {
namespace query {
// Every set of tables: the tables an expression or a filter reads, the joined tables.
using collections = std::unordered_set<collection>;
}  // namespace query
}  // namespace tarnelsql

// "[db,name,alias]", or "[none]" for the empty collection.
std::ostream& operator<<(std::ostream& os, const tarnelsql::query::collection& c);

/*
 * Derives from a table's database, name and alias how it is compared, hashed and found in the
 * backend. The constructor folds the information schema to lower case once, so the methods after
 * it can compare the database directly with the constant.
 */
#include "query/collection.h"

#include <boost/algorithm/string/case_conv.hpp>
#include <ostream>
#include <tuple>

#include "utils/text.h"

namespace tarnelsql {
namespace query {

collection::collection(const std::string& _db, const std::string& _name, const std::string& _alias)
    : db(_db), name(_name), alias(_alias.empty() ? _name : _alias) {
    // The alias is already set and keeps its case: "TABLES" without an alias gives the name
    // "tables" and the alias "TABLES".
    if (utils::iequals(db, information_schema)) {
        boost::to_lower(db);
        boost::to_lower(name);
    }
}

bool collection::operator<(const collection& o) const {
    return std::tie(db, name, alias) < std::tie(o.db, o.name, o.alias);
}

std::string collection::full_name() const {
    if (db == information_schema) return "system.information_schema." + name;
    return name;
}

std::string collection::backend_db(const std::string& current) const { return query::backend_db(db, current); }

bool collection::in_database(const std::string& qualifier) const {
    if (db == information_schema) return utils::iequals(qualifier, information_schema);
    return !db.empty() && qualifier == db;
}

std::size_t collection::hash() const {
    // The hash of "db:<db>;name:<name>;alias:<alias>", built in a buffer kept between calls.
    thread_local std::string text;
    // assign() restarts the text but can reuse the buffer's memory. The same three fields decide
    // operator==, so equal collections hash alike.
    text.assign("db:").append(db).append(";name:").append(name).append(";alias:").append(alias);
    return std::hash<std::string>{}(text);
}

std::string backend_db(const std::string& db, const std::string& current) {
    return db.empty() || db == information_schema ? current : db;
}

}  // namespace query
}  // namespace tarnelsql

std::ostream& operator<<(std::ostream& os, const tarnelsql::query::collection& c) {
    if (c.empty()) return os << "[none]";
    return os << "[" << c.db << "," << c.name << "," << c.alias << "]";
}

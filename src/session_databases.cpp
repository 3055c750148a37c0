// The databases the backend lists: what SHOW DATABASES answers and what USE may choose.
#include <algorithm>

#include "bsoncxx/builder.h"
#include "exception.h"
#include "schema/schema.h"
#include "session.h"
#include "utils/backend.h"

namespace tarnelsql {

namespace {

// The backend's own databases, and the one of a login that named none: no client's data.
bool is_internal(const std::string& name) {
    return name == "admin" || name == "config" || name == "local" || name == session::DEFAULT_DATABASE;
}

}  // namespace

std::vector<std::string> session::backend_databases() {
    using bsoncxx::builder::basic::kvp;
    using bsoncxx::builder::basic::make_document;
    const auto reply = utils::run_tarneld_command(_client.database("admin"),
                                                  make_document(kvp("listDatabases", 1), kvp("nameOnly", true)).view());
    std::vector<std::string> names;
    for (const auto& entry : reply.view()["databases"].get_array().value) {
        std::string name(entry.get_document().value["name"].get_utf8().value);
        if (!is_internal(name)) names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end());
    return names;
}

void session::check_database(const std::string& db) {
    check_database_name(db);
    if (db == DEFAULT_DATABASE) return;
    const std::vector<std::string> names = backend_databases();
    if (!std::binary_search(names.begin(), names.end(), db)) throw unknown_database(db);
}

std::shared_ptr<const schema::schema> session::schema_of(const std::string& db) {
    if (database_selected() || db.empty() || db == _db) return _schema;
    check_database(db);
    auto other = std::make_shared<schema::schema>();
    other->initialize(_client.database(db));
    return other;
}

}  // namespace tarnelsql

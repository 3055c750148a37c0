// SHOW forms answered from the gateway's own data: the collation list, the backend's current
// operations and table definitions from the catalogue.
#include <sstream>
#include <vector>

#include "bsoncxx/builder.h"
#include "bsoncxx/element.h"
#include "bsoncxx/value.h"
#include "json.h"
#include "log.h"
#include "mongocxx/collection.h"
#include "mysql/utils.h"
#include "query/query.h"
#include "schema/schema.h"
#include "session.h"
#include "utils/secret_mask.h"
#include "utils/text.h"

namespace tarnelsql::query {

using bsoncxx::builder::basic::kvp;

namespace {

// Compiled and Sortlen are the same for every row. The column names matter beyond display, since
// try_internal passes these rows to filter_shown_rows for the statement's WHERE.
bsoncxx::document::value build_collation(const char* collation, const char* charset, long long id, bool is_default) {
    bsoncxx::builder::basic::document row;
    row.append(kvp("Collation", collation), kvp("Charset", charset), kvp("Id", id),
               kvp("Default", is_default ? "Yes" : ""), kvp("Compiled", "Yes"), kvp("Sortlen", 1));
    return row.extract();
}

// The member `key` as stored, or `fallback` when the operation lacks it.
template <typename T>
void append_or(bsoncxx::builder::basic::document& row, const char* column, bsoncxx::document::view op, const char* key,
               T fallback) {
    // A member that is present keeps its stored BSON type, so one column may hold different types
    // from row to row. A stored null counts as present and is not replaced by the fallback.
    const auto element = op[key];
    if (element) {
        row.append(kvp(column, element.get_value()));
    } else {
        row.append(kvp(column, fallback));
    }
}

}  // namespace

// Adds the whole list whatever the statement's LIKE or WHERE; try_internal narrows it afterwards.
void query::show_collations(response::documents_t& documents) {
    documents.push_back(build_collation("latin1_bin", "latin1", 47, false));
    documents.push_back(build_collation("latin1_swedish_ci", "latin1", 8, true));
    documents.push_back(build_collation("utf8_general_ci", "utf8", 33, true));
    documents.push_back(build_collation("utf8_bin", "utf8", 83, false));
    documents.push_back(build_collation("binary", "binary", 63, true));
}

// LIKE is applied here by name and also becomes part of the column name: LIKE 't%' gives "Database
// (t%)". When no name is accepted, documents stays empty and get_response goes on to the answer
// form of the statement's kind.
void query::show_databases(response::documents_t& documents) {
    const auto accept = show_predicate();
    const std::string column = append_wild("Database");
    for (const std::string& name : _session.backend_databases()) {
        if (!accept(name.c_str())) continue;
        bsoncxx::builder::basic::document row;
        row.append(kvp(column, name));
        documents.push_back(row.extract());
    }
}

void query::show_processlist(response::documents_t& documents) {
    const auto reply = _session.database()["$cmd.sys.inprog"].find_one(bsoncxx::document::view());
    // Without a reply no row is added; query::empty then has its own column list for this
    // statement, processlist_columns().
    if (!reply) return;
    for (const auto& item : reply->view()["inprog"].get_array().value) {
        // Operations such as createUser carry credentials: only masked copies are shown.
        const bsoncxx::document::value op = utils::masked(item.get_document().value);
        // The view borrows the buffer of op, so the masked copy must stay a named local until the
        // row is built.
        const bsoncxx::document::view view = op.view();
        LOG(DEBUG) << "currentOp(): " << to_json(view);

        bsoncxx::builder::basic::document row;
        append_or(row, "Id", view, "opid", 0);
        row.append(kvp("User", ""));
        append_or(row, "Host", view, "client", "");
        append_or(row, "db", view, "ns", "");
        append_or(row, "Command", view, "op", "Sleep");
        append_or(row, "Time", view, "secs_running", 0);
        // An operation without this member counts as not active; the presence test must come
        // before get_bool.
        const auto active = view["active"];
        row.append(kvp("State", active && active.get_bool().value ? "Active" : "Not active"));
        const auto info = view["query"];
        row.append(kvp("Info", info ? utils::oneline(to_json(info.get_value())) : std::string()));
        row.append(kvp("Progress", 0));
        documents.push_back(row.extract());
    }
}

void query::show_create_table(response::documents_t& documents) {
    const collection table = get_read_collection();
    LOG(DEBUG) << "SHOW CREATE TABLE " << utils::log_text(table.name, utils::log_name_limit);
    // In the catalogue's order, as DESCRIBE lists them; the backend keys every document by its
    // _id, which is never NULL.
    bool primary_key = false;
    // The columns below are a reference reached through this pointer, so it is held in a local
    // until the definition is complete.
    const auto catalogue = _session.schema_of(table.db);
    const schema::plain_collection& columns = catalogue->columns(table);
    std::vector<std::string> lines;
    // The lookup in the loop is unchecked: it relies on each name in order having an entry in
    // columns.
    for (const std::string& name : columns.order) {
        const bool key = name == "_id";
        lines.push_back("  `" + name + "` " + mysql::utils::to_mysql_type(columns.find(name)->second.type) +
                        (key ? " NOT NULL" : " DEFAULT NULL"));
        if (key) primary_key = true;
    }
    // Added after the loop so that the key follows the columns, and only when the catalogue lists
    // _id.
    if (primary_key) lines.emplace_back("  PRIMARY KEY (`_id`)");
    std::ostringstream definition;
    definition << "CREATE TABLE `" << table.name << "` (\n";
    // Empty for the first line only, so no comma trails the last: columns _id and a give three
    // lines with the key, joined by two separators.
    const char* separator = "";
    for (const std::string& line : lines) {
        definition << separator << line;
        separator = ",\n";
    }
    definition << "\n) ENGINE=TarnelW DEFAULT CHARSET=utf8";

    bsoncxx::builder::basic::document row;
    row.append(kvp("Table", table.name), kvp("Create Table", definition.str()));
    documents.push_back(row.extract());
}

}  // namespace tarnelsql::query

// The table of statement kinds, keyed by the engine's command.
#include "mariadb.h"  // must come first in every file that uses the engine's headers
#include "sql_command.h"

#include "query/statement_kind.h"

namespace tarnelsql::query {

namespace {

using a = answer_form;
using i = internal_answer;

statement_kind row(enum_sql_command command, const char* name, internal_answer internal, answer_form form) {
    return {static_cast<unsigned>(command), name, internal, form};
}

}  // namespace

const std::vector<statement_kind>& statement_kinds() {
    static const std::vector<statement_kind> kinds = {
        // Reads: pipelines in the translator, aggregations in the gateway. SHOW forms are
        // information-schema reads; SHOW KEYS answers for a table the catalogue knows.
        row(SQLCOM_SELECT, nullptr, i::none, a::aggregation),
        // The backend lists its databases whatever the current one.
        row(SQLCOM_SHOW_DATABASES, "SHOW DATABASES", i::show_databases, a::empty),
        row(SQLCOM_SHOW_TABLES, nullptr, i::none, a::aggregation),
        row(SQLCOM_SHOW_FIELDS, nullptr, i::none, a::aggregation),
        row(SQLCOM_SHOW_TABLE_STATUS, nullptr, i::none, a::aggregation),
        row(SQLCOM_SHOW_KEYS, "SHOW KEYS", i::known_table, a::aggregation),
        row(SQLCOM_INSERT_SELECT, nullptr, i::none, a::appended),
        // Answered from the gateway's own data; a filter that keeps no row gives the empty answer.
        row(SQLCOM_SHOW_VARIABLES, "SHOW VARIABLES", i::show_variables, a::empty),
        row(SQLCOM_SHOW_STATUS, "SHOW STATUS", i::show_status, a::empty),
        row(SQLCOM_SHOW_PROCESSLIST, "SHOW PROCESSLIST", i::show_processlist, a::empty),
        row(SQLCOM_SHOW_CREATE, "SHOW CREATE TABLE", i::show_create_table, a::empty),
        row(SQLCOM_SHOW_COLLATIONS, "SHOW COLLATION", i::show_collations, a::empty),
        // Session statements.
        row(SQLCOM_SET_OPTION, nullptr, i::none, a::set_option),
        row(SQLCOM_CHANGE_DB, nullptr, i::none, a::change_db),
        row(SQLCOM_CREATE_USER, nullptr, i::none, a::create_user),
        row(SQLCOM_SHOW_WARNS, nullptr, i::none, a::warnings),
        // Nothing is ever written inside a transaction here.
        row(SQLCOM_BEGIN, nullptr, i::none, a::ok),
        row(SQLCOM_COMMIT, nullptr, i::none, a::ok),
        row(SQLCOM_ROLLBACK, nullptr, i::none, a::ok),
        // Nothing to list: the backend has none of these.
        row(SQLCOM_SHOW_TRIGGERS, nullptr, i::none, a::empty),
        row(SQLCOM_SHOW_STORAGE_ENGINES, nullptr, i::none, a::empty),
        row(SQLCOM_SHOW_STATUS_PROC, nullptr, i::none, a::empty),
        row(SQLCOM_SHOW_STATUS_FUNC, nullptr, i::none, a::empty),
        row(SQLCOM_SHOW_PLUGINS, nullptr, i::none, a::empty),
        row(SQLCOM_SHOW_EVENTS, nullptr, i::none, a::empty),
        // Refused by name: the gateway has no way to stop a backend operation or another
        // session, so it refuses rather than answering OK for nothing.
        row(SQLCOM_KILL, "KILL", i::none, a::refused),
        // What the engine could not make a statement of.
        row(SQLCOM_END, nullptr, i::none, a::unparsed),
    };
    return kinds;
}

const statement_kind& statement_kind_of(unsigned command) {
    // Every other kind, writes and DDL among them (CREATE TABLE ... SELECT too: it would
    // answer the SELECT's rows and create nothing).
    static const statement_kind refused{static_cast<unsigned>(SQLCOM_END) + 1, nullptr, i::none, a::refused};
    for (const statement_kind& kind : statement_kinds()) {
        if (kind.command == command) return kind;
    }
    return refused;
}

}  // namespace tarnelsql::query

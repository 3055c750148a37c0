// The table of statement kinds, keyed by the engine's command.
#include "mariadb.h"  // must come first in every file that uses the engine's headers
#include "sql_command.h"

#include "query/statement_kind.h"

namespace tarnelsql::query {

namespace {

using a = answer_form;
using i = internal_answer;

statement_kind row(enum_sql_command command, const char* name, bool translatable, internal_answer internal,
                   answer_form form) {
    return {static_cast<unsigned>(command), name, translatable, internal, form};
}

}  // namespace

const std::vector<statement_kind>& statement_kinds() {
    static const std::vector<statement_kind> kinds = {
        // Reads: pipelines in the translator, aggregations in the gateway. SHOW forms are
        // information-schema reads; SHOW KEYS answers for a table the catalogue knows.
        row(SQLCOM_SELECT, nullptr, true, i::none, a::aggregation),
        // The backend lists its databases whatever the current one.
        row(SQLCOM_SHOW_DATABASES, "SHOW DATABASES", true, i::show_databases, a::empty),
        row(SQLCOM_SHOW_TABLES, nullptr, true, i::none, a::aggregation),
        row(SQLCOM_SHOW_FIELDS, nullptr, true, i::none, a::aggregation),
        row(SQLCOM_SHOW_TABLE_STATUS, nullptr, true, i::none, a::aggregation),
        row(SQLCOM_SHOW_KEYS, "SHOW KEYS", true, i::known_table, a::aggregation),
        row(SQLCOM_INSERT_SELECT, nullptr, true, i::none, a::appended),
        // Answered from the gateway's own data; a filter that keeps no row gives the empty answer.
        row(SQLCOM_SHOW_VARIABLES, "SHOW VARIABLES", false, i::show_variables, a::empty),
        row(SQLCOM_SHOW_STATUS, "SHOW STATUS", false, i::show_status, a::empty),
        row(SQLCOM_SHOW_PROCESSLIST, "SHOW PROCESSLIST", false, i::show_processlist, a::empty),
        row(SQLCOM_SHOW_CREATE, "SHOW CREATE TABLE", false, i::show_create_table, a::empty),
        row(SQLCOM_SHOW_COLLATIONS, "SHOW COLLATION", false, i::show_collations, a::empty),
        // Session statements.
        row(SQLCOM_SET_OPTION, nullptr, false, i::none, a::set_option),
        row(SQLCOM_CHANGE_DB, nullptr, false, i::none, a::change_db),
        row(SQLCOM_KILL, nullptr, false, i::none, a::kill),
        row(SQLCOM_CREATE_USER, nullptr, false, i::none, a::create_user),
        row(SQLCOM_SHOW_WARNS, nullptr, false, i::none, a::warnings),
        // Nothing is ever written inside a transaction here.
        row(SQLCOM_BEGIN, nullptr, false, i::none, a::ok),
        row(SQLCOM_COMMIT, nullptr, false, i::none, a::ok),
        row(SQLCOM_ROLLBACK, nullptr, false, i::none, a::ok),
        // Nothing to list: the backend has none of these.
        row(SQLCOM_SHOW_TRIGGERS, nullptr, false, i::none, a::empty),
        row(SQLCOM_SHOW_STORAGE_ENGINES, nullptr, false, i::none, a::empty),
        row(SQLCOM_SHOW_STATUS_PROC, nullptr, false, i::none, a::empty),
        row(SQLCOM_SHOW_STATUS_FUNC, nullptr, false, i::none, a::empty),
        row(SQLCOM_SHOW_PLUGINS, nullptr, false, i::none, a::empty),
        row(SQLCOM_SHOW_EVENTS, nullptr, false, i::none, a::empty),
        // What the engine could not make a statement of.
        row(SQLCOM_END, nullptr, false, i::none, a::unparsed),
    };
    return kinds;
}

const statement_kind& statement_kind_of(unsigned command) {
    // Every other kind, writes and DDL among them (CREATE TABLE ... SELECT too: it would
    // answer the SELECT's rows and create nothing).
    static const statement_kind refused{static_cast<unsigned>(SQLCOM_END) + 1, nullptr, false, i::none, a::refused};
    for (const statement_kind& kind : statement_kinds()) {
        if (kind.command == command) return kind;
    }
    return refused;
}

}  // namespace tarnelsql::query

#pragma once
// What becomes of each kind of statement, kept in one table: whether it turns into pipelines,
// which answer the gateway makes itself, and the answer when that made no row.
// check_translatable, try_internal, get_response and get_cursor all read it.
#include <vector>

namespace tarnelsql::query {

// The answer the gateway makes from its own data before it looks at the answer form.
enum class internal_answer {
    none,
    known_table,  // no row: only a table the catalogue knows may be asked about
    show_databases,
    show_variables,
    show_status,
    show_processlist,
    show_create_table,
    show_collations,
};

// The answer when the gateway made no row of its own.
enum class answer_form {
    refused,      // not_supported with the kind's name, or else unknown_command with its number
    unparsed,     // unknown_command with the statement's text: the engine made no statement
    aggregation,  // the rows of the statement's aggregation, streamed
    appended,     // the aggregation runs to its end (its "$out" appends the rows), then OK
    set_option,   // the session options the statement assigns, then OK
    change_db,    // the session moves to the database the statement names, then OK
    create_user,
    warnings,  // the columns of a warning list and no row
    ok,        // OK and nothing else
    empty,     // the empty answer
};

struct statement_kind {
    unsigned command;  // the engine's command number
    const char* name;  // the kind as a refusal names it; null: its number names it
    internal_answer internal;
    answer_form form;

    // Turned into pipelines: printed by the translator, run by the gateway as an aggregation
    // unless the gateway answers it from the backend's own list (SHOW DATABASES).
    bool translatable() const {
        return form == answer_form::aggregation || form == answer_form::appended ||
               internal == internal_answer::show_databases;
    }
};

// Every listed kind; a kind not listed is refused.
const std::vector<statement_kind>& statement_kinds();

// The entry of an engine command number, or the refused entry of a kind not listed.
const statement_kind& statement_kind_of(unsigned command);

}  // namespace tarnelsql::query

// SHOW VARIABLES and SHOW STATUS from the statement's own engine thread context, and the
// name filter they share.
// The engine's server-only kinds of variables (SHOW_SYS, SHOW_MY_BOOL) exist only when this
// header comes before every other engine header (it includes mariadb.h itself).
#include "sql_plugin.h"
#include "item.h"
#include "item_func.h"
#include "set_var.h"
#include "sql_class.h"
#include "sql_lex.h"

#include <memory>
#include <optional>
#include <regex>

#include "bsoncxx/builder.h"
#include "exception.h"
#include "log.h"
#include "mysql/engine_text.h"
#include "mysql/status.h"
#include "mysql/utils.h"
#include "query/query.h"
#include "response/value_text.h"
#include "session.h"
#include "utils/like.h"

namespace tarnelsql::query {

using bsoncxx::builder::basic::kvp;

namespace {

bsoncxx::document::value variable_row(const char* name, const std::string& value) {
    bsoncxx::builder::basic::document row;
    row.append(kvp("Variable_name", name), kvp("Value", value));
    return row.extract();
}

// The text of a value the session keeps for a system variable, as the engine shows its own:
// ON or OFF for a switch, an empty text for NULL.
std::string kept_text(const sys_var& var, const bsoncxx::types::value& value) {
    const SHOW_TYPE shown = var.show_type();
    if ((shown == SHOW_MY_BOOL || shown == SHOW_BOOL) && value.type() == bsoncxx::type::k_int64)
        return value.get_int64().value != 0 ? "ON" : "OFF";
    const auto holder = bsoncxx::builder::basic::make_document(kvp("v", value));
    return response::value_text(holder.view()["v"]).value_or("");
}

}  // namespace

std::function<bool(const char*)> query::show_predicate() const {
    if (_lex.wild) {
        std::shared_ptr<const utils::like_matcher> matcher;
        try {
            matcher = std::make_shared<const utils::like_matcher>(
                utils::like_to_std_regex(std::string(_lex.wild->ptr(), _lex.wild->length())));
        } catch (const std::regex_error&) {
            throw syntax_error("the LIKE pattern ends in an escape character");
        }
        return [matcher](const char* name) { return matcher->matches(name); };
    }
    return [](const char*) { return true; };
}

std::string query::append_wild(const std::string& text) const {
    if (!_lex.wild) return text;
    return text + " (" + std::string(_lex.wild->ptr(), _lex.wild->length()) + ")";
}

void query::show_variables(response::documents_t& documents) {
    const auto accept = show_predicate();
    THD* thd = _parser.get_thd();
    // The variable set is fixed once the engine has started (no plugins are installed
    // later), so the list needs no lock.
    const bool global = _lex.option_type == OPT_GLOBAL;
    for (const SHOW_VAR* var = enumerate_sys_vars(thd, true, SHOW_OPT_SESSION); var && var->name; ++var) {
        if (!accept(var->name)) continue;
        // What SET gave the session stands before the engine's value, as @@name reads it.
        const auto kept = var->type == SHOW_SYS ? _session.get_system_var(var->name, global) : std::nullopt;
        const auto value =
            kept ? kept_text(*static_cast<const sys_var*>(var->value), *kept) : mysql::utils::get_var_value(thd, var);
        if (!value) continue;
        documents.push_back(variable_row(var->name, *value));
        LOG(DEBUG) << "Session variable " << var->name << ": " << *value;
    }
}

void query::show_status(response::documents_t& documents) {
    const auto accept = show_predicate();
    THD* thd = _parser.get_thd();
    for (const SHOW_VAR& var : mysql::status::vars()) {
        if (!accept(var.name)) continue;
        const auto value = mysql::utils::get_var_value(thd, &var);
        if (!value) continue;
        documents.push_back(variable_row(var.name, *value));
        LOG(DEBUG) << "STATUS " << var.name << ": " << *value;
    }
}

}  // namespace tarnelsql::query

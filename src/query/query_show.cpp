// SHOW forms the gateway answers from its own data.
#include "exception.h"
#include "query/query.h"

namespace tarnelsql::query {

void query::show_variables(response::documents_t&) { throw not_supported("SHOW VARIABLES"); }
void query::show_status(response::documents_t&) { throw not_supported("SHOW STATUS"); }
void query::show_collations(response::documents_t&) { throw not_supported("SHOW COLLATION"); }
void query::show_processlist(response::documents_t&) { throw not_supported("SHOW PROCESSLIST"); }
void query::show_create_table(response::documents_t&) { throw not_supported("SHOW CREATE TABLE"); }

std::function<bool(const char*)> query::show_predicate() const {
    return [](const char*) { return true; };
}

std::string query::append_wild(const std::string& text) const { return text; }

}  // namespace tarnelsql::query

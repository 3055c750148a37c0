#include "query/query.h"

#include "exception.h"
#include "session.h"

namespace tarnelsql::query {

query::query(session& session, const std::string& sql, bool)
    : _session(session), _sql(sql), _parser(session.database_name()), _lex(*_parser.get_lex(sql)) {
    // The query model that turns the parsed statement into pipelines is not here yet.
    throw not_supported("Statement translation");
}

std::string query::to_string() const { return {}; }

}  // namespace tarnelsql::query

// KILL, CREATE USER and the one-document answers (version comment, EXPLAIN).
#include "exception.h"
#include "query/query.h"

namespace tarnelsql::query {

void query::kill() { throw not_supported("KILL"); }
void query::create_user() { throw not_supported("CREATE USER"); }

bsoncxx::document::value query::try_single_document() { return bsoncxx::document::value(); }

}  // namespace tarnelsql::query

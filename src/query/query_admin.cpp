// KILL: the gateway has no way to stop a running backend operation or another session, so
// it refuses rather than answering OK for nothing.
#include "exception.h"
#include "query/query.h"

namespace tarnelsql::query {

void query::kill() { throw not_supported("KILL"); }

}  // namespace tarnelsql::query

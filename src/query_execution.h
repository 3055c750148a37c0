#pragma once
// How a gateway session answers the text of one COM_QUERY.
#include <string>

#include "response/response.h"

namespace tarnelsql {

class session;

// The answer to `sql` on the session's strand. The statement it builds, if any, is kept in
// the session's `_query` until the answer has been written. Raises the error to answer with.
response::pointer execute_query(session& s, const std::string& sql);

}  // namespace tarnelsql

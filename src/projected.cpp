#include "projected.h"

#include "query/expr.h"

namespace tarnelsql {

bool projected::exists(const query::expr& e) const { return _projected.count(e.key()) > 0; }

}  // namespace tarnelsql

#pragma once
// The width a result column of a BSON type is announced with.
#include "bsoncxx/types.h"

namespace tarnelsql::utils {

// 0 or less: values of the type are sent as NULL, not as text.
int bytes_for_type(bsoncxx::type t);

}  // namespace tarnelsql::utils

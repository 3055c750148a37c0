#pragma once
// DATE_FORMAT specifiers as the server's "$dateToString" format.
#include <string>

namespace tarnelsql::utils {

// Specifiers the server lacks map to their nearest relative ("%b" month name to
// "%m") or vanish ("%p"); the others pass through unchanged.
std::string date_to_mongo(const std::string& date);

}  // namespace tarnelsql::utils

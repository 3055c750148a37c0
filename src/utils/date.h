#pragma once
// Date and time literals of a statement as BSON dates, and the machine's UTC offset.
#include <chrono>
#include <string>

#include "bsoncxx/types.h"

namespace date {
class time_zone;
}

namespace tarnelsql::utils {

// "YYYY-MM-DD hh:mm:ss[.fff]" or "YYYY-MM-DD", read as UTC; text after the last field
// is ignored. Each throws cannot_parse_date when neither form reads.
bsoncxx::types::b_date to_b_datetime(const std::string& text);
// Midnight of the text's day.
bsoncxx::types::b_date to_b_date(const std::string& text);
// The text's time of day, on 1970-01-01.
bsoncxx::types::b_date to_b_time(const std::string& text);

// The machine's current UTC offset, "+hhmm" or "-hhmm".
std::string tz();
// The offset of zone at the instant now; throws std::invalid_argument for a null zone.
std::string tz(const date::time_zone* zone, std::chrono::system_clock::time_point now);

}  // namespace tarnelsql::utils

#pragma once
// Date and time literals of a statement as BSON dates, and the machine's UTC offset.
#include <chrono>
#include <string>

#include "bsoncxx/types.h"

namespace date {
class time_zone;
}

namespace tarnelsql::utils {

// "YYYY-MM-DD", then after a blank or a "T" optionally "hh:mm:ss[.fff]", "hh:mm" or "hh",
// read as UTC; words after the last field are ignored. Each throws cannot_parse_date when
// the date does not read or a time is there and does not read.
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

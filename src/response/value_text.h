#pragma once
// The text in which a result row carries a BSON value, and which values a column takes.
#include <cstdint>
#include <optional>
#include <string>

#include "bsoncxx/element.h"
#include "bsoncxx/types.h"
#include "response/column_definition.h"

namespace tarnelsql {
namespace response {

// The value's text in a text-protocol row; nothing for a value sent as NULL.
std::optional<std::string> value_text(const bsoncxx::document::element& ele);

// The value's text in column `col`: a number of a column with a fixed scale with that many
// decimals, a date of a DATE column as its day, of a DATETIME(n) column with n digits of a
// second; otherwise value_text().
std::optional<std::string> column_text(const column_definition& col, const bsoncxx::document::element& ele);
// Whether a column described from `column` sends a value of type `value` (or NULL instead).
bool column_takes(bsoncxx::type column, bsoncxx::type value);

// The UTC instant `millis` after the epoch as "YYYY-MM-DD hh:mm:ss", and ".mmm" where it
// has milliseconds. Years before 0 carry a minus sign; years past 9999 take more digits.
std::string date_text(int64_t millis);
// The same with exactly `digits` digits of a second (none: no point): the milliseconds cut to
// fewer digits, or followed by zeros for more.
std::string date_text(int64_t millis, unsigned digits);

}  // namespace response
}  // namespace tarnelsql

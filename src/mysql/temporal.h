#pragma once
// Date and datetime texts read as the engine reads them where a text meets a date: two-digit
// years by the 70 rule, any punctuation or none between the fields, fractions of up to six
// digits.
#include <cstdint>
#include <optional>
#include <string_view>

namespace tarnelsql::mysql {

// The point in time `text` names, in microseconds since 1970-01-01 00:00:00 read as UTC; none
// when the engine would not read the whole text as a date (a word after it, a field out of
// range, the zero date).
std::optional<std::int64_t> read_datetime(std::string_view text);

// What CAST(text AS DATETIME) gives: a point in time as read_datetime reads it, also where the
// engine reads a date and ignores a rest it warns of; none (NULL) where it reads no date. A date
// with a zero year, month or day, which no pipeline value holds, is NULL as well.
std::optional<std::int64_t> cast_datetime(std::string_view text);

}  // namespace tarnelsql::mysql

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

// The year, month and day the engine reads in `text` where they hold a zero month or day
// ('2020-00-00', the zero date '0000-00-00'), as its date part functions read them; none for
// a date without a zero field and for a text that is no date.
struct date_fields {
    unsigned year = 0;
    unsigned month = 0;
    unsigned day = 0;
};
std::optional<date_fields> read_zero_field_date(std::string_view text);

// The zero date '0000-00-00 00:00:00', which orders below every date: a millisecond before
// 0000-01-01, in the microseconds of read_datetime.
constexpr std::int64_t zero_datetime_us = -62167219200000000LL - 1000;

// Where the number `whole`.`micros` (a sign, whole units, a fraction in microseconds) lies
// among the dates when it is compared with one, in the microseconds of read_datetime. The
// engine reads its digits as a date (20210304, 210304, 20210304050607.25); a day the calendar
// lacks (20210230, 20210300) lies between the days around it, a microsecond before the next
// one; a number of no such form (5, -1, 20211304) is the zero date.
std::int64_t compared_number_datetime(bool negative, std::uint64_t whole, std::uint32_t micros);

}  // namespace tarnelsql::mysql

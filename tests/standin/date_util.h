#pragma once
// Dates as the server keeps them: signed milliseconds since 1970-01-01 00:00:00 UTC, in the
// proleptic Gregorian calendar. Calendar fields, date texts read and written, and the
// "$dateToString" format specifiers.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace standin {

constexpr int64_t ms_per_day = 86400000;

struct civil_time {
    int64_t year;
    int month;  // 1-12
    int day;    // 1-31
    int hour, minute, second, millisecond;
};

int64_t days_from_civil(int64_t year, int month, int day);
civil_time to_civil(int64_t utc_ms);
int64_t from_civil(const civil_time& time);
int64_t floor_div(int64_t a, int64_t b);

int day_of_week(int64_t utc_ms);   // 1 (Sunday) to 7 (Saturday)
int day_of_year(int64_t utc_ms);   // 1 to 366
int week_of_year(int64_t utc_ms);  // 0 to 53: weeks begin on Sunday, week 1 with the year's first Sunday
int days_in_month(int64_t year, int month);

// Reads "YYYY-MM-DD", optionally followed by "T" or blanks and "HH:MM[:SS[.fraction]]", and
// optionally by "Z" or an offset "+HH", "+HH:MM", "+HHMM". With `time_alone`, also a bare
// "HH:MM[:SS[.fraction]]", placed on 1970-01-01. Empty when the text does not read.
std::optional<int64_t> parse_date_text(std::string_view text, bool time_alone = false);

// A date text as the SQL engine's CAST(... AS DATETIME) reads it: "YYYY-MM-DD", two-digit
// years, any punctuation between the parts ("2021/03/04"), digits alone ("20210304"), and an
// optional time "hh:mm[:ss[.fraction]]" after a blank or "T". Empty for anything else or for
// a day or time that does not exist.
std::optional<int64_t> parse_sql_datetime(std::string_view text);

// A zone argument: "UTC", "GMT", "Z", "+HH", "+HH:MM", "+HHMM" (and "-"); its offset in
// milliseconds. Empty for anything else.
std::optional<int64_t> parse_zone_offset(std::string_view zone);

// "$dateToString"'s specifiers: %Y %m %d %H %M %S %L %j %w %u %U %V %G %z %Z %b %B %%.
// Throws command_error for any other specifier or a lone "%" at the end.
std::string format_date(int64_t utc_ms, std::string_view format, int64_t offset_ms = 0);

}  // namespace standin

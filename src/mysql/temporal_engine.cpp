#include "my_global.h"
#include "my_time.h"

#include <date/date.h>

#include "mysql/temporal.h"

namespace tarnelsql::mysql {

namespace {

// The microseconds of a read date; none for a day the calendar does not have.
std::optional<std::int64_t> microseconds(const MYSQL_TIME& read) {
    const date::year_month_day day{date::year(static_cast<int>(read.year)), date::month(read.month),
                                   date::day(read.day)};
    if (!day.ok()) return std::nullopt;
    const auto days = date::sys_days(day).time_since_epoch();
    const std::int64_t seconds = std::chrono::duration_cast<std::chrono::seconds>(days).count() + read.hour * 3600LL +
                                 read.minute * 60LL + read.second;
    return seconds * 1000000 + static_cast<std::int64_t>(read.second_part);
}

}  // namespace

std::optional<std::int64_t> read_datetime(std::string_view text) {
    MYSQL_TIME read{};
    MYSQL_TIME_STATUS status;
    my_time_status_init(&status);
    // The engine's own date reading; a text it reads only in part comes back with a warning.
    if (str_to_datetime_or_date(text.data(), text.size(), &read, C_TIME_NO_ZERO_DATE, &status)) return std::nullopt;
    if (status.warnings != 0) return std::nullopt;
    if (read.month == 0 || read.day == 0) return std::nullopt;
    return microseconds(read);
}

std::optional<std::int64_t> cast_datetime(std::string_view text) {
    MYSQL_TIME read{};
    MYSQL_TIME_STATUS status;
    my_time_status_init(&status);
    if (str_to_datetime_or_date(text.data(), text.size(), &read, 0, &status)) return std::nullopt;
    // A rest after the date is ignored; a field out of range makes no date.
    if (status.warnings & ~(MYSQL_TIME_WARN_TRUNCATED | MYSQL_TIME_NOTE_TRUNCATED)) return std::nullopt;
    if (read.year == 0 || read.month == 0 || read.day == 0) return std::nullopt;
    return microseconds(read);
}

}  // namespace tarnelsql::mysql

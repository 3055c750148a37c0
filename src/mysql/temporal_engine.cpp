#include "my_global.h"
#include "my_time.h"

#include <date/date.h>

#include "mysql/temporal.h"

namespace tarnelsql::mysql {

namespace {

std::int64_t day_start_us(const date::year_month_day& day) {
    const auto days = date::sys_days(day).time_since_epoch();
    return std::chrono::duration_cast<std::chrono::microseconds>(days).count();
}

std::int64_t time_of_day_us(const MYSQL_TIME& t) {
    return ((t.hour * 3600LL + t.minute * 60LL + t.second) * 1000000) + static_cast<std::int64_t>(t.second_part);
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
    const date::year_month_day day{date::year(static_cast<int>(read.year)), date::month(read.month),
                                   date::day(read.day)};
    if (!day.ok()) return std::nullopt;
    return day_start_us(day) + time_of_day_us(read);
}

std::int64_t compared_number_datetime(bool negative, std::uint64_t whole, std::uint32_t micros) {
    // Beyond 9999-12-31 23:59:59 no number reads as a date.
    constexpr std::uint64_t last = 99991231235959ULL;
    if (negative || whole > last) return zero_datetime_us;
    MYSQL_TIME read{};
    int cut = 0;
    // A comparison takes the days a month lacks and a zero month or day, as the engine does
    // under the default sql_mode.
    if (number_to_datetime_or_date(static_cast<longlong>(whole), micros, &read, C_TIME_INVALID_DATES, &cut) < 0)
        return zero_datetime_us;
    if (read.year == 0 && read.month == 0 && read.day == 0) return zero_datetime_us;
    const date::year year(static_cast<int>(read.year));
    // A zero month lies before the year's first day; a zero day before the month's first.
    if (read.month == 0) return day_start_us(year / date::January / 1) - 1;
    const date::year_month month = year / date::month(read.month);
    if (read.day == 0) return day_start_us(month / 1) - 1;
    const date::year_month_day day = month / date::day(read.day);
    // A day past the month's last lies before the next month's first.
    if (!day.ok()) return day_start_us((month + date::months(1)) / 1) - 1;
    return day_start_us(day) + time_of_day_us(read);
}

std::optional<std::int64_t> cast_datetime(std::string_view text) {
    MYSQL_TIME read{};
    MYSQL_TIME_STATUS status;
    my_time_status_init(&status);
    if (str_to_datetime_or_date(text.data(), text.size(), &read, 0, &status)) return std::nullopt;
    // A rest after the date is ignored; a field out of range makes no date.
    if (status.warnings & ~(MYSQL_TIME_WARN_TRUNCATED | MYSQL_TIME_NOTE_TRUNCATED)) return std::nullopt;
    if (read.year == 0 || read.month == 0 || read.day == 0) return std::nullopt;
    const date::year_month_day day{date::year(static_cast<int>(read.year)), date::month(read.month),
                                   date::day(read.day)};
    if (!day.ok()) return std::nullopt;
    return day_start_us(day) + time_of_day_us(read);
}

std::optional<date_fields> read_zero_field_date(std::string_view text) {
    MYSQL_TIME read{};
    MYSQL_TIME_STATUS status;
    my_time_status_init(&status);
    // Zero fields are taken; a day its month lacks is not (no invalid dates).
    if (str_to_datetime_or_date(text.data(), text.size(), &read, 0, &status)) return std::nullopt;
    if (status.warnings & ~(MYSQL_TIME_WARN_TRUNCATED | MYSQL_TIME_NOTE_TRUNCATED)) return std::nullopt;
    if (read.month != 0 && read.day != 0) return std::nullopt;
    return date_fields{read.year, read.month, read.day};
}

}  // namespace tarnelsql::mysql

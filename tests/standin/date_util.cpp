#include "date_util.h"

#include <cctype>
#include <cstdio>

#include "command_error.h"

namespace standin {
namespace {

const char* const month_names[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};

// ISO weekday 1 (Monday) to 7 (Sunday).
int iso_weekday(int64_t utc_ms) { return (day_of_week(utc_ms) + 5) % 7 + 1; }

// The ISO 8601 week-numbering year and week of a day.
void iso_week(int64_t utc_ms, int64_t* year, int* week) {
    int64_t day = floor_div(utc_ms, ms_per_day);
    // The Thursday of the same ISO week decides the year.
    int64_t thursday = day - iso_weekday(utc_ms) + 4;
    civil_time t = to_civil(thursday * ms_per_day);
    *year = t.year;
    *week = static_cast<int>((thursday - days_from_civil(t.year, 1, 1)) / 7 + 1);
}

struct reader {
    std::string_view text;
    size_t at = 0;

    bool done() const { return at >= text.size(); }
    char peek() const { return done() ? '\0' : text[at]; }
    bool take(char c) {
        if (peek() != c) return false;
        ++at;
        return true;
    }
    // Between `min` and `max` digits.
    bool digits(int min, int max, int64_t* out) {
        int64_t number = 0;
        int count = 0;
        while (count < max && !done() && std::isdigit(static_cast<unsigned char>(peek()))) {
            number = number * 10 + (text[at++] - '0');
            ++count;
        }
        *out = number;
        return count >= min;
    }
};

bool read_time(reader& in, civil_time* t) {
    int64_t hour, minute, second = 0;
    if (!in.digits(1, 2, &hour) || !in.take(':') || !in.digits(1, 2, &minute)) return false;
    if (in.take(':')) {
        if (!in.digits(1, 2, &second)) return false;
        if (in.take('.')) {
            int64_t fraction = 0;
            size_t start = in.at;
            if (!in.digits(1, 9, &fraction)) return false;
            int length = static_cast<int>(in.at - start);
            while (length < 3) fraction *= 10, ++length;
            while (length > 3) fraction /= 10, --length;
            t->millisecond = static_cast<int>(fraction);
        }
    }
    if (hour > 23 || minute > 59 || second > 59) return false;
    t->hour = static_cast<int>(hour);
    t->minute = static_cast<int>(minute);
    t->second = static_cast<int>(second);
    return true;
}

bool read_offset(reader& in, int64_t* offset_ms) {
    *offset_ms = 0;
    if (in.take('Z')) return true;
    int sign = in.take('+') ? 1 : (in.take('-') ? -1 : 0);
    if (sign == 0) return false;
    int64_t hours, minutes = 0;
    size_t start = in.at;
    if (!in.digits(2, 4, &hours)) return false;
    if (in.at - start == 4) {
        minutes = hours % 100;
        hours /= 100;
    } else if (in.at - start == 2 && in.take(':') && !in.digits(2, 2, &minutes)) {
        return false;
    } else if (in.at - start == 3) {
        return false;
    }
    if (hours > 23 || minutes > 59) return false;
    *offset_ms = sign * (hours * 3600000 + minutes * 60000);
    return true;
}

void append_number(std::string& out, int64_t number, int width) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%0*lld", width, static_cast<long long>(number));
    out += buffer;
}

}  // namespace

int64_t floor_div(int64_t a, int64_t b) {
    int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// Howard Hinnant's days_from_civil and civil_from_days.
int64_t days_from_civil(int64_t year, int month, int day) {
    year -= month <= 2;
    const int64_t era = floor_div(year, 400);
    const int64_t yoe = year - era * 400;
    const int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

civil_time to_civil(int64_t utc_ms) {
    int64_t days = floor_div(utc_ms, ms_per_day);
    int64_t in_day = utc_ms - days * ms_per_day;
    days += 719468;
    const int64_t era = floor_div(days, 146097);
    const int64_t doe = days - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    civil_time t{};
    t.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    t.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    t.year = yoe + era * 400 + (t.month <= 2);
    t.hour = static_cast<int>(in_day / 3600000);
    t.minute = static_cast<int>(in_day / 60000 % 60);
    t.second = static_cast<int>(in_day / 1000 % 60);
    t.millisecond = static_cast<int>(in_day % 1000);
    return t;
}

int64_t from_civil(const civil_time& t) {
    return days_from_civil(t.year, t.month, t.day) * ms_per_day + t.hour * 3600000LL + t.minute * 60000LL +
           t.second * 1000LL + t.millisecond;
}

int day_of_week(int64_t utc_ms) {
    int64_t days = floor_div(utc_ms, ms_per_day);
    // 1970-01-01 was a Thursday (5 in 1 = Sunday counting).
    return static_cast<int>(((days + 4) % 7 + 7) % 7) + 1;
}

int day_of_year(int64_t utc_ms) {
    civil_time t = to_civil(utc_ms);
    return static_cast<int>(floor_div(utc_ms, ms_per_day) - days_from_civil(t.year, 1, 1)) + 1;
}

int week_of_year(int64_t utc_ms) {
    // Days before the year's first Sunday are in week 0.
    int yday = day_of_year(utc_ms) - 1;
    int wday = day_of_week(utc_ms) - 1;  // 0 = Sunday
    return (yday + 7 - wday) / 7;
}

int days_in_month(int64_t year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

std::optional<int64_t> parse_date_text(std::string_view text, bool time_alone) {
    reader in{text};
    civil_time t{1970, 1, 1, 0, 0, 0, 0};
    size_t colon = text.find(':'), dash = text.find('-', 1);
    if (time_alone && colon != std::string_view::npos && (dash == std::string_view::npos || dash > colon)) {
        if (!read_time(in, &t) || !in.done()) return std::nullopt;
        return from_civil(t);
    }
    int64_t year, month, day;
    bool negative = in.take('-');
    if (!in.digits(4, 4, &year) || !in.take('-') || !in.digits(1, 2, &month) || !in.take('-') || !in.digits(1, 2, &day))
        return std::nullopt;
    t.year = negative ? -year : year;
    if (month < 1 || month > 12 || day < 1 || day > days_in_month(t.year, static_cast<int>(month))) return std::nullopt;
    t.month = static_cast<int>(month);
    t.day = static_cast<int>(day);
    if (!in.done()) {
        if (!in.take('T'))
            while (in.take(' ')) {
            }
        if (!read_time(in, &t)) return std::nullopt;
    }
    int64_t offset = 0;
    if (!in.done() && !read_offset(in, &offset)) return std::nullopt;
    if (!in.done()) return std::nullopt;
    return from_civil(t) - offset;
}

namespace {

// A two-digit year as the SQL engine reads it: 70-99 are 1970-1999, 00-69 are 2000-2069.
int64_t full_year(int64_t year, size_t digits) {
    if (digits > 2) return year;
    return year < 70 ? 2000 + year : 1900 + year;
}

bool valid(const civil_time& t) {
    return t.year >= 1 && t.year <= 9999 && t.month >= 1 && t.month <= 12 && t.day >= 1 &&
           t.day <= days_in_month(t.year, t.month) && t.hour <= 23 && t.minute <= 59 && t.second <= 59;
}

// Digits alone: YYMMDD, YYYYMMDD, YYMMDDhhmmss or YYYYMMDDhhmmss.
std::optional<civil_time> read_digits_only(std::string_view text) {
    const size_t year_digits = text.size() == 6 || text.size() == 12 ? 2 : 4;
    if (text.size() != 6 && text.size() != 8 && text.size() != 12 && text.size() != 14) return std::nullopt;
    reader in{text};
    int64_t year, month, day, hour = 0, minute = 0, second = 0;
    in.digits(year_digits, year_digits, &year);
    in.digits(2, 2, &month);
    in.digits(2, 2, &day);
    if (!in.done()) {
        in.digits(2, 2, &hour);
        in.digits(2, 2, &minute);
        in.digits(2, 2, &second);
    }
    return civil_time{full_year(year, year_digits),
                      static_cast<int>(month),
                      static_cast<int>(day),
                      static_cast<int>(hour),
                      static_cast<int>(minute),
                      static_cast<int>(second),
                      0};
}

// Parts separated by any one punctuation character: Y-M-D, then " " or "T" and h:m[:s[.f]].
std::optional<civil_time> read_delimited(std::string_view text) {
    reader in{text};
    auto separator = [&in] {
        if (in.done() || !std::ispunct(static_cast<unsigned char>(in.peek()))) return false;
        ++in.at;
        return true;
    };
    int64_t year, month, day, hour = 0, minute = 0, second = 0;
    const size_t start = in.at;
    if (!in.digits(1, 4, &year)) return std::nullopt;
    const size_t year_digits = in.at - start;
    if (!separator() || !in.digits(1, 2, &month) || !separator() || !in.digits(1, 2, &day)) return std::nullopt;
    civil_time t{full_year(year, year_digits), static_cast<int>(month), static_cast<int>(day), 0, 0, 0, 0};
    if (in.done()) return t;
    if (!in.take('T') && !in.take(' ')) return std::nullopt;
    while (in.take(' ')) {
    }
    if (!in.digits(1, 2, &hour) || !separator() || !in.digits(1, 2, &minute)) return std::nullopt;
    if (separator() && !in.digits(1, 2, &second)) return std::nullopt;
    if (in.take('.')) {
        int64_t fraction = 0;
        const size_t from = in.at;
        if (!in.digits(1, 9, &fraction)) return std::nullopt;
        size_t length = in.at - from;
        for (; length < 3; ++length) fraction *= 10;
        for (; length > 3; --length) fraction /= 10;
        t.millisecond = static_cast<int>(fraction);
    }
    if (!in.done()) return std::nullopt;
    t.hour = static_cast<int>(hour);
    t.minute = static_cast<int>(minute);
    t.second = static_cast<int>(second);
    return t;
}

}  // namespace

std::optional<int64_t> parse_sql_datetime(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    const bool digits_only = !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
    const std::optional<civil_time> t = digits_only ? read_digits_only(text) : read_delimited(text);
    if (!t || !valid(*t)) return std::nullopt;
    return from_civil(*t);
}

std::optional<int64_t> parse_zone_offset(std::string_view zone) {
    if (zone == "UTC" || zone == "GMT" || zone == "Z") return 0;
    reader in{zone};
    int64_t offset;
    if (zone.empty() || zone[0] == 'Z' || !read_offset(in, &offset) || !in.done()) return std::nullopt;
    return offset;
}

std::string format_date(int64_t utc_ms, std::string_view format, int64_t offset_ms) {
    const int64_t local = utc_ms + offset_ms;
    const civil_time t = to_civil(local);
    std::string out;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            out += format[i];
            continue;
        }
        if (i + 1 == format.size())
            throw command_error(18535, "Location18535", "Unmatched '%' at end of format string");
        const char specifier = format[++i];
        if ((specifier == 'Y' || specifier == 'G') && (t.year < 0 || t.year > 9999))
            throw command_error(18537, "Location18537",
                                "Could not convert date to string: date component was outside the supported range "
                                "of 0-9999: " +
                                    std::to_string(t.year));
        switch (specifier) {
            case 'Y': append_number(out, t.year, 4); break;
            case 'm': append_number(out, t.month, 2); break;
            case 'd': append_number(out, t.day, 2); break;
            case 'H': append_number(out, t.hour, 2); break;
            case 'M': append_number(out, t.minute, 2); break;
            case 'S': append_number(out, t.second, 2); break;
            case 'L': append_number(out, t.millisecond, 3); break;
            case 'j': append_number(out, day_of_year(local), 3); break;
            case 'w': append_number(out, day_of_week(local), 1); break;
            case 'u': append_number(out, iso_weekday(local), 1); break;
            case 'U': append_number(out, week_of_year(local), 2); break;
            case 'V':
            case 'G': {
                int64_t year;
                int week;
                iso_week(local, &year, &week);
                if (specifier == 'V')
                    append_number(out, week, 2);
                else
                    append_number(out, year, 4);
                break;
            }
            case 'z':
            case 'Z': {
                int64_t minutes = offset_ms / 60000;
                out += minutes < 0 ? '-' : '+';
                if (minutes < 0) minutes = -minutes;
                if (specifier == 'z') {
                    append_number(out, minutes / 60, 2);
                    append_number(out, minutes % 60, 2);
                } else {
                    append_number(out, minutes, 0);
                }
                break;
            }
            case 'b': out += std::string(month_names[t.month - 1]).substr(0, 3); break;
            case 'B': out += month_names[t.month - 1]; break;
            case '%': out += '%'; break;
            default:
                throw command_error(18536, "Location18536",
                                    std::string("Invalid format character '%") + specifier + "' in format string");
        }
    }
    return out;
}

}  // namespace standin

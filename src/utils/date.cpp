#include "utils/date.h"

// GCC 12 sees a false "may be used uninitialized" inside the date library's seconds reader.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include <date/date.h>
#include <date/tz.h>

#include <cctype>
#include <cstring>
#include <iterator>
#include <optional>
#include <regex>
#include <sstream>
#include <stdexcept>

#include "exception.h"

namespace tarnelsql::utils {

namespace {

using sys_milliseconds = date::sys_time<std::chrono::milliseconds>;

// `text` under `format`, and the text left after it.
std::optional<sys_milliseconds> parse_datetime(const std::string& format, const std::string& text, std::string& rest) {
    std::istringstream in(text);
    sys_milliseconds tp;
    in >> date::parse(format, tp);
    if (in.fail() || in.bad()) return std::nullopt;
    rest.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return tp;
}

bool starts_with_any(const std::string& text, const char* characters) {
    return !text.empty() && std::strchr(characters, text.front()) != nullptr;
}

// As MySQL reads a date literal: the date, then after a blank or a "T" the time as hh:mm:ss
// with a fraction, hh:mm or hh. Words after it are ignored; a time that does not read (a
// field out of range, a part too many) makes the whole text unreadable, not midnight.
sys_milliseconds parse_datetime(const std::string& text) {
    // The date library's %T computes with the seconds it did not manage to read when the
    // hours or minutes before them fail: it is given only texts whose seconds can be read.
    static const std::regex seconds_follow("^[+-]?[0-9]{1,4}-[0-9]{1,2}-[0-9]{1,2}(T|\\s*)[0-9]{1,2}:[0-9]{1,2}:[0-9]");
    const bool has_seconds = std::regex_search(text, seconds_follow);
    std::string rest;
    for (const char* format : {"%F %T", "%FT%T", "%F %R", "%FT%R", "%F %H", "%FT%H"}) {
        if (!has_seconds && std::strstr(format, "%T")) continue;
        const auto tp = parse_datetime(format, text, rest);
        if (tp && !starts_with_any(rest, "0123456789:.")) return *tp;
    }
    const auto day = parse_datetime("%F", text, rest);
    if (!day) throw cannot_parse_date(text);
    const std::size_t next = rest.find_first_not_of(" \t\n\r\fT");
    if (next != std::string::npos && std::isdigit(static_cast<unsigned char>(rest[next])))
        throw cannot_parse_date(text);
    return *day;
}

// The day that holds tp; floor() rounds towards minus infinity, also before 1970.
sys_milliseconds to_date(sys_milliseconds tp) { return date::floor<date::days>(tp); }

std::chrono::milliseconds to_time(sys_milliseconds tp) { return tp - to_date(tp); }

}  // namespace

bsoncxx::types::b_date to_b_datetime(const std::string& text) {
    return bsoncxx::types::b_date{parse_datetime(text).time_since_epoch()};
}

bsoncxx::types::b_date to_b_date(const std::string& text) {
    return bsoncxx::types::b_date{to_date(parse_datetime(text)).time_since_epoch()};
}

bsoncxx::types::b_date to_b_time(const std::string& text) {
    return bsoncxx::types::b_date{to_time(parse_datetime(text))};
}

std::string tz() { return tz(date::current_zone(), std::chrono::system_clock::now()); }

std::string tz(const date::time_zone* zone, std::chrono::system_clock::time_point now) {
    if (zone == nullptr) throw std::invalid_argument("tz: no time zone");
    std::ostringstream out;
    out << date::format("%z", date::make_zoned(zone, now));
    return out.str();
}

}  // namespace tarnelsql::utils

#include "utils/date.h"

// GCC 12 sees a false "may be used uninitialized" inside the date library's seconds reader.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include <date/date.h>
#include <date/tz.h>

#include <array>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "exception.h"

namespace tarnelsql::utils {

namespace {

using sys_milliseconds = date::sys_time<std::chrono::milliseconds>;

std::optional<sys_milliseconds> parse_datetime(const std::string& format, const std::string& text) {
    std::istringstream in(text);
    sys_milliseconds tp;
    in >> date::parse(format, tp);
    if (in.fail() || in.bad()) return std::nullopt;
    return tp;
}

sys_milliseconds parse_datetime(const std::string& text) {
    const std::array<const char*, 2> formats = {"%F %T", "%F"};
    for (const char* format : formats) {
        if (auto tp = parse_datetime(format, text)) return *tp;
    }
    throw cannot_parse_date(text);
}

// The day that holds tp; floor() rounds towards minus infinity, also before 1970.
sys_milliseconds to_date(sys_milliseconds tp) {
    return date::floor<date::days>(tp);
}

std::chrono::milliseconds to_time(sys_milliseconds tp) {
    return tp - to_date(tp);
}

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

std::string tz() {
    return tz(date::current_zone(), std::chrono::system_clock::now());
}

std::string tz(const date::time_zone* zone, std::chrono::system_clock::time_point now) {
    if (zone == nullptr) throw std::invalid_argument("tz: no time zone");
    std::ostringstream out;
    out << date::format("%z", date::make_zoned(zone, now));
    return out.str();
}

}  // namespace tarnelsql::utils

#include "response/value_text.h"

#include <cstdio>
#include <string>

#include "bsoncxx/array.h"
#include "bsoncxx/value.h"
#include "json.h"
#include "utils/number_text.h"
#include "utils/type_width.h"

namespace tarnelsql {
namespace response {

namespace {

int64_t floor_div(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

std::string array_text(const bsoncxx::array::view& array) {
    std::string out = "[";
    bool first = true;
    for (const auto& ele : array) {
        if (!first) out += ", ";
        first = false;
        out += to_json(ele.get_value());
    }
    return out + "]";
}

std::string text_of(const bsoncxx::document::element& ele) {
    using bsoncxx::type;
    switch (ele.type()) {
        case type::k_double: return utils::double_text(ele.get_double().value);
        case type::k_utf8: return std::string(ele.get_utf8().value);
        case type::k_array: return array_text(ele.get_array().value);
        case type::k_oid: return ele.get_oid().value.to_string();
        case type::k_bool: return ele.get_bool().value ? "1" : "0";
        case type::k_date: return date_text(ele.get_date().to_int64());
        default: return to_json(ele.get_value());
    }
}

// `number` with `scale` decimals; an integer exactly, with zeros after its point. A DECIMAL
// rounds the exact number its double stands for, a double its binary value.
std::string scaled_text(const bsoncxx::document::element& ele, unsigned scale, bool exact) {
    std::string text;
    if (ele.type() == bsoncxx::type::k_double) {
        const double number = ele.get_double().value;
        return exact ? utils::exact_text(number, scale) : utils::fixed_text(number, scale);
    }
    text = ele.type() == bsoncxx::type::k_int32 ? std::to_string(ele.get_int32().value)
                                                : std::to_string(ele.get_int64().value);
    return scale > 0 ? text + "." + std::string(scale, '0') : text;
}

}  // namespace

std::optional<std::string> column_text(const column_definition& col, const bsoncxx::document::element& ele) {
    if (ele && ele.type() == bsoncxx::type::k_date && shows_days(col)) {
        const std::string text = date_text(ele.get_date().to_int64());
        return text.substr(0, text.find(' '));
    }
    if (ele && ele.type() == bsoncxx::type::k_date && col.second_digits)
        return date_text(ele.get_date().to_int64(), *col.second_digits);
    const auto scale = fixed_scale(col);
    if (scale && ele) {
        switch (ele.type()) {
            case bsoncxx::type::k_double:
            case bsoncxx::type::k_int32:
            case bsoncxx::type::k_int64: return scaled_text(ele, *scale, shows_decimal(col));
            default: break;
        }
    }
    return value_text(ele);
}

std::optional<std::string> value_text(const bsoncxx::document::element& ele) {
    if (!ele || ele.type() == bsoncxx::type::k_null) return std::nullopt;
    std::string text = text_of(ele);
    if (text.empty() && ele.type() != bsoncxx::type::k_utf8) return std::nullopt;
    return text;
}

bool column_takes(bsoncxx::type column, bsoncxx::type value) {
    // Never lose a 64-bit integer or a decimal to a narrower description: the client reads
    // the text, and NULL would be a wrong answer.
    if (value == bsoncxx::type::k_int64 || value == bsoncxx::type::k_decimal128) return true;
    const int value_width = utils::bytes_for_type(value);
    const int column_width = utils::bytes_for_type(column);
    return value_width > 0 && column_width > 0 && column_width >= value_width;
}

std::string date_text(int64_t millis) {
    // A fraction of a second is kept: shown as MySQL shows a DATETIME(3), the backend's
    // precision, where it is not zero.
    return date_text(millis, millis % 1000 == 0 ? 0 : 3);
}

std::string date_text(int64_t millis, unsigned digits) {
    // The fraction from the remainder: seconds * 1000 overflows for the earliest instants.
    const int64_t seconds = floor_div(millis, 1000);
    const int64_t fraction = millis % 1000 < 0 ? millis % 1000 + 1000 : millis % 1000;
    const int64_t days = floor_div(seconds, 86400);
    const int64_t second_of_day = seconds - days * 86400;

    // Days since 1970-01-01 to a proleptic Gregorian date (H. Hinnant's civil_from_days),
    // in 64 bits so that no instant a BSON date holds overflows.
    const int64_t z = days + 719468;
    const int64_t era = floor_div(z, 146097);
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t day = doy - (153 * mp + 2) / 5 + 1;
    const int64_t month = mp < 10 ? mp + 3 : mp - 9;
    const int64_t year = yoe + era * 400 + (month <= 2);

    // Room for the widest text the format allows, though real years have at most nine digits.
    char text[96];
    std::snprintf(text, sizeof text, "%s%04lld-%02lld-%02lld %02lld:%02lld:%02lld", year < 0 ? "-" : "",
                  static_cast<long long>(year < 0 ? -year : year), static_cast<long long>(month),
                  static_cast<long long>(day), static_cast<long long>(second_of_day / 3600),
                  static_cast<long long>(second_of_day / 60 % 60), static_cast<long long>(second_of_day % 60));
    if (digits == 0) return text;
    char milliseconds[8];
    std::snprintf(milliseconds, sizeof milliseconds, "%03lld", static_cast<long long>(fraction));
    std::string second_part = milliseconds;
    second_part.resize(digits, '0');
    return text + ("." + second_part);
}

}  // namespace response
}  // namespace tarnelsql

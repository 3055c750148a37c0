#include "utils/number_text.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace tarnelsql::utils {

std::string double_text(double number) {
    if (std::isnan(number)) return "nan";
    if (std::isinf(number)) return number < 0 ? "-inf" : "inf";
    if (number == 0) return "0";
    // The shortest digits that read back as the number, and where its point goes.
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, number, std::chars_format::scientific).ptr;
    const std::string scientific(buffer, end);
    const auto e = scientific.find('e');
    std::string digits;
    for (std::size_t i = 0; i < e; ++i) {
        if (std::isdigit(static_cast<unsigned char>(scientific[i]))) digits += scientific[i];
    }
    const int point = std::stoi(scientific.substr(e + 1)) + 1;
    const int length = static_cast<int>(digits.size());
    const std::string sign = number < 0 ? "-" : "";
    // MySQL writes the digits in full from 15 places before the point to 15 after it (more
    // where the digits go past the point), and in exponent form beyond: 1e15, 1e-15.
    constexpr int widest_fixed = 15;
    if (point >= -widest_fixed + 1 && (point <= widest_fixed || length > point)) {
        if (point <= 0) return sign + "0." + std::string(static_cast<std::size_t>(-point), '0') + digits;
        if (point >= length) return sign + digits + std::string(static_cast<std::size_t>(point - length), '0');
        return sign + digits.substr(0, static_cast<std::size_t>(point)) + "." +
               digits.substr(static_cast<std::size_t>(point));
    }
    std::string text = sign + digits.substr(0, 1);
    if (length > 1) text += "." + digits.substr(1);
    return text + "e" + std::to_string(point - 1);
}

std::string fixed_text(double number, unsigned decimals) {
    // A zero is shown without the sign a negative value rounded to it keeps.
    if (number == 0) number = 0.0;
    std::string text;
    text.resize(static_cast<std::size_t>(std::snprintf(nullptr, 0, "%.*f", static_cast<int>(decimals), number)));
    std::snprintf(text.data(), text.size() + 1, "%.*f", static_cast<int>(decimals), number);
    if (text.find_first_not_of("-0.") == std::string::npos && text[0] == '-') text.erase(0, 1);
    return text;
}

}  // namespace tarnelsql::utils

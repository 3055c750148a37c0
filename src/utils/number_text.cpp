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

std::string exact_text(double number, unsigned decimals) {
    if (!std::isfinite(number)) return fixed_text(number, decimals);
    // The shortest digits are the exact number the double stands for (0.01875, not the
    // double's 0.018749999...); they round half away from zero as MySQL's DECIMAL does.
    char buffer[400];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(number), std::chars_format::fixed).ptr;
    std::string digits(buffer, end);
    const auto point = digits.find('.');
    std::string whole = point == std::string::npos ? digits : digits.substr(0, point);
    std::string fraction = point == std::string::npos ? "" : digits.substr(point + 1);
    const bool up = fraction.size() > decimals && fraction[decimals] >= '5';
    fraction.resize(decimals, '0');
    std::string kept = whole + fraction;
    if (up) {
        auto i = kept.size();
        while (i > 0 && kept[i - 1] == '9') kept[--i] = '0';
        if (i == 0)
            kept.insert(kept.begin(), '1');
        else
            ++kept[i - 1];
    }
    const std::size_t whole_size = kept.size() - decimals;
    std::string text = kept.substr(0, whole_size);
    if (decimals > 0) text += "." + kept.substr(whole_size);
    // A value that rounds to zero has no sign.
    if (number < 0 && text.find_first_not_of("0.") != std::string::npos) text.insert(text.begin(), '-');
    return text;
}

}  // namespace tarnelsql::utils

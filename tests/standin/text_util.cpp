#include "text_util.h"

#include <locale>
#include <stdexcept>

// GCC 12 at -O1 reports std::function members inside std::wregex's compiler as maybe
// uninitialized (a false positive of the library's own code).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <regex>
#pragma GCC diagnostic pop

#include "command_error.h"

namespace standin {
namespace {

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

std::wstring widen(std::string_view text) {
    std::wstring out;
    for (size_t i = 0; i < text.size();) {
        unsigned char lead = static_cast<unsigned char>(text[i]);
        int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        uint32_t point = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
        size_t j = i + 1;
        for (; j < i + length && j < text.size() && is_continuation(static_cast<unsigned char>(text[j])); ++j)
            point = (point << 6) | (static_cast<unsigned char>(text[j]) & 0x3F);
        out += static_cast<wchar_t>(point);
        i = j;
    }
    return out;
}

// Case folding beyond ASCII ("É" matches "é" with "i") needs a UTF-8 locale's character classes.
const std::locale& unicode_locale() {
    static const std::locale chosen = [] {
        try {
            return std::locale("C.UTF-8");
        } catch (const std::runtime_error&) {
            return std::locale::classic();
        }
    }();
    return chosen;
}

}  // namespace

size_t code_points(std::string_view text) {
    size_t count = 0;
    for (char c : text)
        if (!is_continuation(static_cast<unsigned char>(c))) ++count;
    return count;
}

size_t code_point_offset(std::string_view text, size_t index) {
    size_t seen = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (is_continuation(static_cast<unsigned char>(text[i]))) continue;
        if (seen++ == index) return i;
    }
    return text.size();
}

namespace {

std::string narrow(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text) {
        const auto point = static_cast<uint32_t>(c);
        if (point < 0x80) {
            out += static_cast<char>(point);
        } else if (point < 0x800) {
            out += static_cast<char>(0xC0 | (point >> 6));
            out += static_cast<char>(0x80 | (point & 0x3F));
        } else if (point < 0x10000) {
            out += static_cast<char>(0xE0 | (point >> 12));
            out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (point & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (point >> 18));
            out += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (point & 0x3F));
        }
    }
    return out;
}

std::wregex compile(std::string_view pattern, std::string_view options) {
    auto flags = std::regex_constants::ECMAScript;
    for (char option : options) {
        if (option == 'i')
            flags |= std::regex_constants::icase;
        else if (option == 'm')
            flags |= std::regex_constants::multiline;
        else
            throw command_error(51108, "Location51108", std::string("invalid flag in regex options: ") + option);
    }
    std::wregex expression;
    expression.imbue(unicode_locale());
    try {
        expression.assign(widen(pattern), flags);
    } catch (const std::regex_error& error) {
        throw command_error(51091, "Location51091",
                            "Regular expression is invalid: " + std::string(pattern) + ": " + error.what());
    }
    return expression;
}

}  // namespace

bool regex_search(std::string_view text, std::string_view pattern, std::string_view options) {
    const std::wregex expression = compile(pattern, options);
    std::wstring wide = widen(text);
    return std::regex_search(wide, expression);
}

std::optional<regex_found> regex_find(std::string_view text, std::string_view pattern, std::string_view options) {
    const std::wregex expression = compile(pattern, options);
    const std::wstring wide = widen(text);
    std::wsmatch match;
    if (!std::regex_search(wide, match, expression)) return std::nullopt;
    regex_found found{narrow(match.str(0)), static_cast<size_t>(match.position(0)), {}};
    for (size_t i = 1; i < match.size(); ++i)
        found.captures.push_back(match[i].matched ? std::optional<std::string>(narrow(match.str(i))) : std::nullopt);
    return found;
}

}  // namespace standin

/*
 * Pure string work: nothing is kept between calls, and the set unique_name reads and grows belongs
 * to its caller. The larger functions make one pass from left to right and append to a fresh
 * result, so what has been written is not scanned again. utf8_length is the one place where UTF-8
 * is judged: is_utf8 fails on its 0, while log_text falls back to escaping the byte.
 */
#include "utils/text.h"

#include <algorithm>
#include <boost/locale/utf.hpp>
#include <cctype>
#include <stdexcept>

#include "utils/korvex_dirs.h"

namespace tarnelsql::utils {

namespace {

std::string trim(const std::string& text) {
    // The newline is missing here because oneline has already split the text at it.
    static const char* const blanks = " \t\r\v\f";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

}  // namespace

std::string oneline(const std::string& text) {
    std::string result;
    std::string::size_type start = 0;
    while (true) {
        const auto end = text.find('\n', start);
        result += trim(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        // A run of newlines separates like one.
        start = text.find_first_not_of('\n', end);
        // Added before the test for the end, so a text that ends in a newline keeps a trailing
        // blank: "a\n" gives "a ".
        result += ' ';
        if (start == std::string::npos) break;
    }
    return result;
}

std::string expand(const std::string& text) {
    const auto is_name_char = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    // Always throws, so the code after a call may rely on the refused condition being false.
    const auto refuse = [&text](const char* why) { throw std::invalid_argument("the path \"" + text + "\" " + why); };
    std::string result;
    std::string::size_type i = 0;
    // "~" and "~/x" are replaced; "~name/x" stays as written, since only a "/" or the end may
    // follow.
    if (!text.empty() && text[0] == '~' && (text.size() == 1 || text[1] == '/')) {
        result = home_dir();
        i = 1;
    }
    while (i < text.size()) {
        const char c = text[i];
        if (c == '`' || text.compare(i, 2, "$(") == 0) refuse("holds a command substitution, which is not run");
        if (c != '$') {
            result += c;
            ++i;
            continue;
        }
        std::string name;
        if (text.compare(i, 2, "${") == 0) {
            const auto close = text.find('}', i + 2);
            if (close == std::string::npos) refuse("holds a \"${\" without its \"}\"");
            name = text.substr(i + 2, close - i - 2);
            if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0])) ||
                !std::all_of(name.begin(), name.end(), is_name_char)) {
                refuse("holds a \"${...}\" that is not a variable name");
            }
            i = close + 1;
        } else {
            auto end = i + 1;
            while (end < text.size() && is_name_char(text[end])) ++end;
            // The longest run of name characters is the name: "$A_1/x" looks up "A_1", and "$A-1"
            // looks up "A".
            name = text.substr(i + 1, end - i - 1);
            if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0]))) {
                // Only the "$" is consumed, so in "$5" the digit is copied by the next round.
                result += c;  // a lone "$" is kept as written
                ++i;
                continue;
            }
            i = end;
        }
        // The value goes to the result and not back into the text, so a "$" or a backquote inside
        // it is taken literally.
        result += korvex_dir(name);
    }
    return result;
}

namespace {

// The length of the well-formed UTF-8 sequence at `at` (shortest form, no surrogates, nothing
// above U+10FFFF), or 0.
std::size_t utf8_length(std::string_view text, std::size_t at) {
    using traits = boost::locale::utf::utf_traits<char>;
    const char* const begin = text.data() + at;
    const char* p = begin;
    // decode moves p past what it read and stops at the end of the text, so the distance from
    // begin is the length.
    const boost::locale::utf::code_point c = traits::decode(p, text.data() + text.size());
    if (c == boost::locale::utf::illegal || c == boost::locale::utf::incomplete) return 0;
    return static_cast<std::size_t>(p - begin);
}

}  // namespace

bool is_utf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        const std::size_t length = utf8_length(text, i);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

std::string log_text(const std::string& text, std::size_t limit) {
    static const char* const hex = "0123456789ABCDEF";
    const bool cut = text.size() > limit;
    const std::size_t end = cut ? limit : text.size();
    std::string result;
    result.reserve(end + 8);
    for (std::size_t i = 0; i < end;) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            const std::size_t length = utf8_length(text, i);
            // A sequence that crosses the cut is not copied whole; its bytes before the cut are
            // escaped instead. "é" (C3 A9) with limit 1 gives "\xC3...".
            if (length > 0 && i + length <= end) {
                result.append(text, i, length);
                i += length;
                continue;
            }
        }
        ++i;
        switch (c) {
            case '\n': result += "\\n"; continue;
            case '\r': result += "\\r"; continue;
            case '\t': result += "\\t"; continue;
            default: break;
        }
        // Also reached by a byte from 0x80 up that starts no whole sequence. The high half of the
        // byte gives the first digit: 0x1B becomes "\x1B". A backslash in the text is not doubled,
        // so the output cannot be turned back reliably.
        if (c < 0x20 || c >= 0x7F) {
            result += "\\x";
            result += hex[c >> 4];
            result += hex[c & 0xF];
        } else {
            result += static_cast<char>(c);
        }
    }
    if (cut) result += "...";
    return result;
}

std::string get_field_name(int id) {
    if (id < 0) throw std::invalid_argument("Requested negative field index");
    std::string digits = std::to_string(id);
    // Pads but never cuts: 7 gives "_0007", 12345 gives "_12345".
    if (digits.size() < 4) digits.insert(0, 4 - digits.size(), '0');
    return "_" + digits;
}

std::string unique_name(std::set<std::string>& used, const std::string& name) {
    std::string unique = name;
    // insert both tests and claims the name. The number is put after the original name, not the
    // last attempt: with "a" and "a#2" used, "a" becomes "a#3".
    for (int n = 2; !used.insert(unique).second; ++n) unique = name + "#" + std::to_string(n);
    return unique;
}

bool istarts_with(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && iequals(text.substr(0, prefix.size()), prefix);
}

}  // namespace tarnelsql::utils

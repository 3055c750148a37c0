#pragma once
// Small text helpers shared by the translator, the gateway and their logs.
#include <set>
#include <string>
#include <string_view>

namespace tarnelsql::utils {

// The lines of text, trimmed, joined by single blanks (for log lines and process lists).
std::string oneline(const std::string& text);

// A path with a leading "~" (alone or before "/") and every "${NAME}" or "$NAME" replaced by
// the home directory and the variable's value (an unset KORVEX_* directory by its fallback,
// utils::korvex_dir; any other unset variable by nothing). Everything else stays as written:
// blanks, quotes and shell characters are part of the path. Throws std::invalid_argument for
// a command substitution ("$(...)" or a backquote) or a "${" that does not hold a name.
std::string expand(const std::string& text);

// `text` fit for one log line: line breaks, tabs and other control characters, and bytes that
// are not UTF-8, written as \n, \r, \t or \xHH. When `limit` is given,
// only the first `limit` bytes of `text` are kept and "..." marks the cut.
std::string log_text(const std::string& text, std::size_t limit = std::string::npos);

// Whether `text` is well-formed UTF-8 (shortest forms, no surrogates).
bool is_utf8(std::string_view text);

// The length log lines cut a client-supplied name (user, database, plug-in) to.
constexpr std::size_t log_name_limit = 128;

// "_" and the select-list position, zero-padded to at least four digits: the output field
// name of that position. Throws std::invalid_argument for a negative position.
std::string get_field_name(int id);

// `name`, or when `used` holds it already the first of name + "#2", "#3", ... it does not;
// the result is added to `used`. Two expressions that print alike keep separate fields.
std::string unique_name(std::set<std::string>& used, const std::string& name);

// `c` with an ASCII capital letter made small; any other byte as it is.
inline char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether `a` and `b` are the same text but for the case of ASCII letters: names and keywords
// compare so. Written out because boost::iequals reads the locale for every character, which
// cost more per statement than the engine's whole parse; inline, as a statement compares names
// thousands of times, most of them of other lengths.
inline bool iequals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
    return true;
}
// Whether `text` begins with `prefix`, compared as iequals compares.
bool istarts_with(std::string_view text, std::string_view prefix);

}  // namespace tarnelsql::utils

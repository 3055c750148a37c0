#include "utils/password_mask.h"

#include <array>
#include <cctype>

#include "utils/text.h"

namespace tarnelsql::utils {

namespace {

bool is_word_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$'; }

// Whether `word` (lower case) starts at `pos`, as a whole word when `whole` is set.
bool word_at(std::string_view s, size_t pos, std::string_view word, bool whole = true) {
    if (pos + word.size() > s.size() || !utils::iequals(s.substr(pos, word.size()), word)) return false;
    if (!whole) return true;
    if (pos > 0 && is_word_char(s[pos - 1])) return false;
    return pos + word.size() == s.size() || !is_word_char(s[pos + word.size()]);
}

// Skips blanks and /* */ comments.
size_t skip_space(std::string_view s, size_t pos) {
    while (pos < s.size()) {
        if (std::isspace(static_cast<unsigned char>(s[pos]))) {
            ++pos;
        } else if (s.compare(pos, 2, "/*") == 0) {
            size_t end = s.find("*/", pos + 2);
            pos = end == std::string_view::npos ? s.size() : end + 2;
        } else {
            break;
        }
    }
    return pos;
}

// Skips a plugin name, bare or quoted.
size_t skip_name(std::string_view s, size_t pos) {
    if (pos < s.size() && (s[pos] == '`' || s[pos] == '\'' || s[pos] == '"')) {
        size_t end = s.find(s[pos], pos + 1);
        return end == std::string_view::npos ? s.size() : end + 1;
    }
    while (pos < s.size() && is_word_char(s[pos])) ++pos;
    return pos;
}

// The opening quote of a string literal at `pos` (after a character-set introducer such as
// _utf8mb4 or N), or npos when no literal starts there.
size_t literal_quote(std::string_view s, size_t pos) {
    if (pos < s.size() && (s[pos] == 'N' || s[pos] == 'n')) {
        ++pos;
    } else if (pos < s.size() && s[pos] == '_') {
        while (pos < s.size() && is_word_char(s[pos])) ++pos;
    }
    if (pos < s.size() && (s[pos] == '\'' || s[pos] == '"')) return pos;
    return std::string_view::npos;
}

// The position of the closing quote of the literal opened at `quote`, or npos.
size_t literal_end(std::string_view s, size_t quote) {
    const char q = s[quote];
    for (size_t i = quote + 1; i < s.size(); ++i) {
        if (s[i] == '\\') {
            ++i;
        } else if (s[i] == q) {
            if (i + 1 < s.size() && s[i + 1] == q) {
                ++i;
            } else {
                return i;
            }
        }
    }
    return std::string_view::npos;
}

// The first letters of both clauses, IDENTIFIED and PASSWORD, in either case: one look-up a
// byte passes over every other position.
constexpr std::array<bool, 256> k_clause_start = [] {
    std::array<bool, 256> start{};
    for (const unsigned char c : {'i', 'I', 'p', 'P'}) start[c] = true;
    return start;
}();

// Whether a clause may begin at `pos`: its first two letters, "id" or "pa" in any case.
bool may_open_clause(std::string_view s, size_t pos) {
    if (!k_clause_start[static_cast<unsigned char>(s[pos])] || pos + 1 == s.size()) return false;
    // An ASCII letter's two cases differ only in bit 0x20.
    const char second = static_cast<char>(s[pos + 1] | 0x20);
    return second == ((s[pos] | 0x20) == 'i' ? 'd' : 'a');
}

// Where the secret literal of a password clause starting at `pos` opens, or npos.
size_t secret_at(std::string_view s, size_t pos) {
    if (!may_open_clause(s, pos)) return std::string_view::npos;
    if (word_at(s, pos, "identified")) {
        size_t p = skip_space(s, pos + 10);
        // WITH or VIA a plugin: its AS or USING text is a password or a stored hash.
        bool plugin = false;
        for (const std::string_view word : {"with", "via"}) {
            if (!plugin && word_at(s, p, word)) {
                p = skip_space(s, skip_name(s, skip_space(s, p + word.size())));
                plugin = true;
            }
        }
        if (word_at(s, p, "by")) {
            p = skip_space(s, p + 2);
        } else if (plugin && word_at(s, p, "as")) {
            p = skip_space(s, p + 2);
        } else if (plugin && word_at(s, p, "using")) {
            p = skip_space(s, p + 5);
        } else {
            return std::string_view::npos;
        }
        if (word_at(s, p, "password")) p = skip_space(s, p + 8);
        return literal_quote(s, p);
    }
    // Also catches OLD_PASSWORD('...').
    if (word_at(s, pos, "password", false) && !(pos + 8 < s.size() && is_word_char(s[pos + 8]))) {
        size_t p = skip_space(s, pos + 8);
        if (p >= s.size() || s[p] != '(') return std::string_view::npos;
        return literal_quote(s, skip_space(s, p + 1));
    }
    return std::string_view::npos;
}

}  // namespace

std::string mask_passwords(std::string_view sql) {
    std::string out;
    out.reserve(sql.size());
    size_t copied = 0;
    for (size_t pos = 0; pos < sql.size(); ++pos) {
        if (!may_open_clause(sql, pos)) continue;
        const size_t quote = secret_at(sql, pos);
        if (quote == std::string_view::npos) continue;
        out.append(sql, copied, quote + 1 - copied);
        out += secret_mask;
        const size_t end = literal_end(sql, quote);
        if (end == std::string_view::npos) return out;
        copied = end;
        pos = end;
    }
    out.append(sql, copied, std::string_view::npos);
    return out;
}

bool holds_password(std::string_view sql) {
    // Without a password clause nothing is masked; most statements end the test here.
    for (size_t pos = 0; pos < sql.size(); ++pos) {
        if (may_open_clause(sql, pos) && secret_at(sql, pos) != std::string_view::npos)
            return mask_passwords(sql) != sql;
    }
    return false;
}

}  // namespace tarnelsql::utils

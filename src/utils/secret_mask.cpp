#include "utils/secret_mask.h"

#include <array>
#include <cctype>
#include <cstring>

#include "bsoncxx/array.h"
#include "bsoncxx/builder.h"
#include "bsoncxx/types.h"
#include "bsoncxx/value.h"
#include "utils/text.h"

namespace tarnelsql::utils {

// Backend commands and replies.

namespace {

using bsoncxx::builder::basic::kvp;
using bsoncxx::builder::basic::sub_array;
using bsoncxx::builder::basic::sub_document;

bool is_secret(std::string_view key, bool inside_custom_data) {
    return key == "pwd" || key == "key" || key == "credentials" || (inside_custom_data && key == "mysql_hash");
}

void copy_masked(sub_array out, bsoncxx::array::view in, bool inside_custom_data);

void copy_masked(sub_document out, bsoncxx::document::view in, bool inside_custom_data) {
    for (const auto& e : in) {
        const std::string_view key = e.key();
        if (is_secret(key, inside_custom_data)) {
            out.append(kvp(key, secret_mask));
        } else if (e.type() == bsoncxx::type::k_document) {
            const auto child = e.get_document().value;
            const bool custom_data = inside_custom_data || key == "customData";
            out.append(kvp(key, [&](sub_document d) { copy_masked(d, child, custom_data); }));
        } else if (e.type() == bsoncxx::type::k_array) {
            const auto child = e.get_array().value;
            const bool custom_data = inside_custom_data || key == "customData";
            out.append(kvp(key, [&](sub_array a) { copy_masked(a, child, custom_data); }));
        } else {
            out.append(kvp(key, e.get_value()));
        }
    }
}

void copy_masked(sub_array out, bsoncxx::array::view in, bool inside_custom_data) {
    for (const auto& e : in) {
        if (e.type() == bsoncxx::type::k_document) {
            const auto child = e.get_document().value;
            out.append([&](sub_document d) { copy_masked(d, child, inside_custom_data); });
        } else if (e.type() == bsoncxx::type::k_array) {
            const auto child = e.get_array().value;
            out.append([&](sub_array a) { copy_masked(a, child, inside_custom_data); });
        } else {
            out.append(e.get_value());
        }
    }
}

}  // namespace

bsoncxx::document::value masked(bsoncxx::document::view doc) {
    bsoncxx::builder::basic::document out;
    copy_masked(out, doc, false);
    return out.extract();
}

// Statement texts.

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

// The part of a literal that is hidden: [begin, end), with end npos for an unterminated one.
struct secret_span {
    size_t begin = std::string_view::npos;
    size_t end = std::string_view::npos;
    bool found() const { return begin != std::string_view::npos; }
};

// Where the quoted text opened at `quote` ends: its closing quote, or npos. A back-quoted
// name knows no backslash escape.
size_t literal_end(std::string_view s, size_t quote) {
    const char q = s[quote];
    for (size_t i = quote + 1; i < s.size(); ++i) {
        if (s[i] == '\\' && q != '`') {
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

bool is_quote(char c) { return c == '\'' || c == '"' || c == '`'; }

// The value of a literal that starts at `pos`: a quoted text (after a character-set
// introducer such as _utf8mb4 or N), X'..' or B'..', 0x.. or 0b.., a back-quoted or a bare
// word. Nothing when no literal starts there.
secret_span literal_at(std::string_view s, size_t pos) {
    if (pos >= s.size()) return {};
    size_t p = pos;
    if (s[p] == '_') {
        while (p < s.size() && is_word_char(s[p])) ++p;
    } else if (p + 1 < s.size() && s[p + 1] == '\'' && s[p] != '\0' && std::strchr("NnXxBb", s[p])) {
        ++p;
    }
    if (p < s.size() && is_quote(s[p])) return {p + 1, literal_end(s, p)};
    if (p != pos) return {};
    if (s[p] == '0' && p + 1 < s.size() && (s[p + 1] == 'x' || s[p + 1] == 'b')) p += 2;
    size_t end = p;
    while (end < s.size() && is_word_char(s[end])) ++end;
    if (end == p) return {};
    return {p, end};
}

// After SET PASSWORD: an optional FOR and the account (names, quotes and @), then "=".
size_t set_password_value(std::string_view s, size_t p) {
    if (word_at(s, p, "for")) {
        p += 3;
        while (p < s.size() && s[p] != '=') {
            if (is_quote(s[p])) {
                const size_t end = literal_end(s, p);
                if (end == std::string_view::npos) return std::string_view::npos;
                p = end;
            }
            ++p;
        }
    } else {
        p = skip_space(s, p);
    }
    if (p >= s.size() || s[p] != '=') return std::string_view::npos;
    return skip_space(s, p + 1);
}

// The first letters of every clause that is followed by a secret, in either case: one
// look-up a byte passes over every other position.
constexpr std::array<bool, 256> k_clause_start = [] {
    std::array<bool, 256> start{};
    for (const unsigned char c : {'i', 'I', 'p', 'P', 's', 'S', 'm', 'M'}) start[c] = true;
    return start;
}();

// Whether a clause may begin at `pos`: its first two letters, "id", "pa", "se" or "ma" in
// any case.
bool may_open_clause(std::string_view s, size_t pos) {
    if (!k_clause_start[static_cast<unsigned char>(s[pos])] || pos + 1 == s.size()) return false;
    // An ASCII letter's two cases differ only in bit 0x20.
    const char first = static_cast<char>(s[pos] | 0x20);
    const char second = static_cast<char>(s[pos + 1] | 0x20);
    switch (first) {
        case 'i': return second == 'd';
        case 'p': return second == 'a';
        case 's': return second == 'e';
        default: return second == 'a';
    }
}

// The secret of a password clause starting at `pos`, if one starts there:
// IDENTIFIED [WITH|VIA plugin] BY|AS|USING [PASSWORD] value, PASSWORD('value') (so also
// OLD_PASSWORD), SET PASSWORD [FOR account] = value, MASTER_PASSWORD [=] value and a
// server's OPTIONS (PASSWORD value).
secret_span secret_at(std::string_view s, size_t pos) {
    if (!may_open_clause(s, pos)) return {};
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
            return {};
        }
        if (word_at(s, p, "password")) {
            const size_t after = skip_space(s, p + 8);
            // USING PASSWORD('...') is the function form, found at its own position.
            if (after < s.size() && s[after] == '(') return {};
            p = after;
        }
        return literal_at(s, p);
    }
    if (word_at(s, pos, "set")) {
        const size_t p = skip_space(s, pos + 3);
        if (!word_at(s, p, "password")) return {};
        const size_t value = set_password_value(s, skip_space(s, p + 8));
        // PASSWORD('...') as the value is found at its own position.
        if (value == std::string_view::npos || word_at(s, value, "password") || word_at(s, value, "old_password"))
            return {};
        return literal_at(s, value);
    }
    if (word_at(s, pos, "master_password")) {
        size_t p = skip_space(s, pos + 15);
        if (p < s.size() && s[p] == '=') p = skip_space(s, p + 1);
        if (p >= s.size() || !(is_quote(s[p]) || s[p] == '_' || std::isdigit(static_cast<unsigned char>(s[p]))))
            return {};
        return literal_at(s, p);
    }
    // Also catches OLD_PASSWORD('...').
    if (word_at(s, pos, "password", false) && !(pos + 8 < s.size() && is_word_char(s[pos + 8]))) {
        const size_t p = skip_space(s, pos + 8);
        if (p < s.size() && s[p] == '(') {
            const size_t value = skip_space(s, p + 1);
            if (value < s.size() && value + 1 < s.size() && s[value] == ')') return {};
            return literal_at(s, value);
        }
        // A server's option: PASSWORD followed directly by its quoted value.
        if (p < s.size() && (s[p] == '\'' || s[p] == '"')) return literal_at(s, p);
    }
    return {};
}

}  // namespace

std::string mask_passwords(std::string_view sql) {
    std::string out;
    out.reserve(sql.size());
    size_t copied = 0;
    for (size_t pos = 0; pos < sql.size(); ++pos) {
        if (!may_open_clause(sql, pos)) continue;
        const secret_span secret = secret_at(sql, pos);
        if (!secret.found()) continue;
        out.append(sql, copied, secret.begin - copied);
        out += secret_mask;
        if (secret.end == std::string_view::npos) return out;
        copied = secret.end;
        pos = secret.end;
    }
    out.append(sql, copied, std::string_view::npos);
    return out;
}

bool holds_password(std::string_view sql) {
    // Without a password clause nothing is masked; most statements end the test here.
    for (size_t pos = 0; pos < sql.size(); ++pos) {
        if (may_open_clause(sql, pos) && secret_at(sql, pos).found()) return mask_passwords(sql) != sql;
    }
    return false;
}

std::string log_statement(std::string_view sql) {
    // Masked first, so a secret is never split by the cut.
    std::string shown = log_text(mask_passwords(sql), statement_log_limit);
    if (sql.size() > statement_log_limit) shown += " (" + std::to_string(sql.size()) + " bytes)";
    return shown;
}

// Expression texts.

namespace {
thread_local int active_scopes = 0;
// Expression texts come from the client's statement: as long as a debug line may be.
constexpr std::size_t shown_limit = 16384;
}  // namespace

secret_scope::secret_scope(bool holds_secret) : _counted(holds_secret) {
    if (_counted) ++active_scopes;
}

secret_scope::~secret_scope() {
    if (_counted) --active_scopes;
}

std::string shown(const std::string& text) {
    return active_scopes > 0 ? "(not shown: the statement holds a password)" : log_text(text, shown_limit);
}

}  // namespace tarnelsql::utils

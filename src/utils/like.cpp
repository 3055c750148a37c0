#include "utils/like.h"

#include <algorithm>
#include <cctype>
#include <regex>

#include "utils/translate.h"

namespace tarnelsql::utils {

namespace {

const string_pairs _like2regex = {
    {"%", ".*"},
    {"_", "."},
    {".", "\\."},
    {"[", "\\["},
    {"{", "\\{"},
    {"}", "\\}"},
    {"(", "\\("},
    {")", "\\)"},
    {"*", "\\*"},
    {"+", "\\+"},
    {"?", "\\?"},
    {"|", "\\|"},
    {"^", "\\^"},
    {"$", "\\$"},
    // A regular expression is a C string in BSON: a NUL of the pattern is written as its escape.
    {std::string(1, '\0'), "\\x00"},
};

bool is_word_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           c == ':';
}

// "%" + one or more word characters + "%". Checked by hand: std::regex recurses per
// character and overflows the stack on long patterns.
bool is_simple_like(const std::string& like) {
    if (like.size() < 3 || like.front() != '%' || like.back() != '%') return false;
    for (std::string::size_type i = 1; i + 1 < like.size(); ++i) {
        if (!is_word_char(like[i])) return false;
    }
    return true;
}

// In LIKE a backslash makes the next character literal; in a regular expression "\d" or
// "\w" would name a class and a final backslash would escape the anchor. So an escaped letter
// or digit loses its backslash and a final backslash is doubled; escaped metacharacters and
// wildcards keep theirs.
std::string escape_letters(const std::string& like) {
    std::string out;
    out.reserve(like.size() + 1);
    for (std::string::size_type i = 0; i < like.size(); ++i) {
        if (like[i] != '\\') {
            out += like[i];
        } else if (i + 1 == like.size()) {
            out += "\\\\";
        } else if (std::isalnum(static_cast<unsigned char>(like[i + 1])) || like[i + 1] == '\0') {
            out += like[++i];
        } else {
            out += like[i];
            out += like[++i];
        }
    }
    return out;
}

char fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

like_matcher::like_matcher(const std::string& like) {
    for (std::string::size_type i = 0; i < like.size(); ++i) {
        const char c = like[i];
        if (c == '%') {
            // Adjacent runs mean the same as one.
            if (_tokens.empty() || _tokens.back().what != kind::any_run) {
                _tokens.push_back({kind::any_run, c});
            }
        } else if (c == '_') {
            _tokens.push_back({kind::any_one, c});
        } else if (c == '\\') {
            if (i + 1 == like.size()) {
                throw std::regex_error(std::regex_constants::error_escape);
            }
            _tokens.push_back({kind::literal, fold(like[++i])});
        } else {
            _tokens.push_back({kind::literal, fold(c)});
        }
    }
}

bool like_matcher::matches(std::string_view name) const {
    // The set of pattern positions reachable after each character of name.
    const auto count = _tokens.size();
    std::vector<char> current(count + 1, 0);
    std::vector<char> next(count + 1, 0);
    auto close = [&](std::vector<char>& states) {
        // A run may match nothing, so reaching it reaches what follows it.
        for (std::size_t i = 0; i < count; ++i) {
            if (states[i] && _tokens[i].what == kind::any_run) states[i + 1] = 1;
        }
    };

    current[0] = 1;
    close(current);
    for (const char raw : name) {
        const char c = fold(raw);
        std::fill(next.begin(), next.end(), 0);
        bool any = false;
        for (std::size_t i = 0; i < count; ++i) {
            if (!current[i]) continue;
            const auto& t = _tokens[i];
            if (t.what == kind::any_run) {
                next[i] = 1;
            } else if (t.what == kind::any_one || t.c == c) {
                next[i + 1] = 1;
            } else {
                continue;
            }
            any = true;
        }
        if (!any) return false;
        close(next);
        current.swap(next);
    }
    return current[count] != 0;
}

std::string like_to_regex_base(const std::string& like) {
    if (is_simple_like(like)) {
        // The word matches anywhere; "_" still stands for any one character.
        std::string word = like.substr(1, like.size() - 2);
        for (char& c : word) {
            if (c == '_') c = '.';
        }
        return word;
    }
    return translate(escape_letters(like), _like2regex, "^", "$");
}

std::string like_to_regex(const std::string& like) { return "/" + like_to_regex_base(like) + "/i"; }

std::string like_to_std_regex_string(const std::string& like) { return translate(like, _like2regex, "", ""); }

like_matcher like_to_std_regex(const std::string& like) { return like_matcher(like); }

}  // namespace tarnelsql::utils

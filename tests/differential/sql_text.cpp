/*
 * Inspects and rewrites SQL as plain text, without a parser. The helpers step over quoted text and
 * match parentheses, so that keywords inside literals are left alone and, where it matters, those
 * in subqueries too. Two functions judge whether a statement's row order is settled; the rewriters
 * copy the text from left to right and replace only the calls or patterns they recognise. Text
 * they do not recognise passes through unchanged.
 */
#include "sql_text.h"

#include <cctype>
#include <set>
#include <vector>

namespace differential {

namespace {

// The end of the quoted text that starts at `at`.
std::size_t skip_quoted(const std::string& sql, std::size_t at) {
    const char quote = sql[at];
    for (std::size_t i = at + 1; i < sql.size(); ++i) {
        // A backslash escapes the next character except within backticks, where it is an ordinary
        // one.
        if (sql[i] == '\\' && quote != '`') {
            ++i;
        } else if (sql[i] == quote) {
            // A doubled quote stands for one quote inside the text. For 'it''s' from 0, the pair
            // at 3 and 4 is skipped, the quote at 6 closes, and the result is 7.
            if (i + 1 < sql.size() && sql[i + 1] == quote) {
                ++i;
            } else {
                return i + 1;
            }
        }
    }
    // A quote that is never closed runs to the end of the text, so callers always move forward.
    return sql.size();
}

bool is_quote(char c) { return c == '\'' || c == '"' || c == '`'; }
bool is_word(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$'; }

// Whether the word `word` (upper case) stands at `at`.
bool word_at(const std::string& sql, std::size_t at, const std::string& word) {
    // Both neighbours must be non-word characters: ORDER is found in "(order by" but not in
    // "reorder" or "order_id".
    if (at + word.size() > sql.size() || (at > 0 && is_word(sql[at - 1]))) return false;
    for (std::size_t i = 0; i < word.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(sql[at + i])) != word[i]) return false;
    return at + word.size() == sql.size() || !is_word(sql[at + word.size()]);
}

// The positions of the statement's outer level: outside quotes and parentheses.
std::vector<std::size_t> outer_positions(const std::string& sql) {
    std::vector<std::size_t> out;
    int depth = 0;
    for (std::size_t i = 0; i < sql.size();) {
        if (is_quote(sql[i])) {
            i = skip_quoted(sql, i);
            continue;
        }
        if (sql[i] == '(') ++depth;
        if (sql[i] == ')') --depth;
        // The depth has already changed here, so a closing parenthesis back at the outer level is
        // listed and its opening one is not.
        if (depth == 0) out.push_back(i);
        ++i;
    }
    return out;
}

// The position after the parenthesis that closes the one at `open`.
std::size_t closing(const std::string& sql, std::size_t open) {
    // Nested pairs are counted: "(a(b))" from 0 gives 6. Without a matching parenthesis the result
    // is the end of the text.
    int depth = 0;
    for (std::size_t i = open; i < sql.size();) {
        if (is_quote(sql[i])) {
            i = skip_quoted(sql, i);
            continue;
        }
        if (sql[i] == '(') ++depth;
        if (sql[i] == ')' && --depth == 0) return i + 1;
        ++i;
    }
    return sql.size();
}

// Copies the quoted text that starts at `at` to `out` and moves `at` past it; false where no
// quote starts there.
bool copy_quoted(const std::string& sql, std::size_t& at, std::string& out) {
    if (!is_quote(sql[at])) return false;
    const std::size_t end = skip_quoted(sql, at);
    out += sql.substr(at, end - at);
    at = end;
    return true;
}

std::size_t skip_blanks(const std::string& sql, std::size_t at) {
    while (at < sql.size() && std::isspace(static_cast<unsigned char>(sql[at]))) ++at;
    return at;
}

std::string trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

}  // namespace

std::string one_line(const std::string& sql) {
    std::string out = sql;
    // Each character is replaced by one blank, so the length stays the same; blanks within quoted
    // texts change as well.
    for (char& c : out)
        if (c == '\n' || c == '\r' || c == '\t') c = ' ';
    return out;
}

// True only when the ORDER BY lists every output column by its position, so rows that tie compare
// equal in all of them. With two columns "ORDER BY 2 DESC, 1" passes and "ORDER BY 1" does not.
// Anything else, such as a column name or an expression, gives false.
bool order_is_total(const std::string& sql, std::size_t columns) {
    // The last ORDER BY and the LIMIT after it, at the outer level.
    std::size_t order = std::string::npos, limit = sql.size();
    for (const std::size_t i : outer_positions(sql)) {
        if (word_at(sql, i, "ORDER")) {
            const std::size_t by = skip_blanks(sql, i + 5);
            if (word_at(sql, by, "BY")) {
                order = by + 2;
                // A later ORDER BY replaces an earlier one, so a LIMIT found in between no longer
                // bounds the list.
                limit = sql.size();
            }
        }
        if (order != std::string::npos && i > order && word_at(sql, i, "LIMIT")) limit = i;
    }
    if (order == std::string::npos) return false;
    std::set<std::size_t> positions;
    // The added comma lets the last item end like the others.
    std::string items = sql.substr(order, limit - order) + ",";
    for (std::size_t start = 0, comma; (comma = items.find(',', start)) != std::string::npos; start = comma + 1) {
        std::string item = trimmed(items.substr(start, comma - start));
        for (const std::string direction : {" ASC", " DESC", " asc", " desc"}) {
            if (item.size() > direction.size() &&
                item.compare(item.size() - direction.size(), direction.size(), direction) == 0)
                item = trimmed(item.substr(0, item.size() - direction.size()));
        }
        // At most three digits are accepted, which also keeps stoul far from overflowing.
        if (item.empty() || item.find_first_not_of("0123456789") != std::string::npos || item.size() > 3) return false;
        positions.insert(std::stoul(item));
    }
    // The set drops repeats, so "1, 1" counts as one position. An equal size alone would let "1,
    // 3" pass for two columns, hence the check of each position below.
    if (positions.size() != columns) return false;
    for (std::size_t p = 1; p <= columns; ++p)
        if (!positions.count(p)) return false;
    return true;
}

std::optional<unordered_limit> limit_without_order(const std::string& sql) {
    std::size_t limit = std::string::npos;
    for (const std::size_t i : outer_positions(sql)) {
        // ORDER anywhere at the outer level ends the search, whereas one inside OVER (...) or a
        // subquery is in parentheses and does not count.
        if (word_at(sql, i, "ORDER")) return std::nullopt;
        if (word_at(sql, i, "LIMIT")) limit = i;
    }
    if (limit == std::string::npos) return std::nullopt;
    // "LIMIT n", "LIMIT n OFFSET m" or "LIMIT m, n", and nothing after it.
    std::vector<std::string> words;
    std::string word;
    // The added blank flushes the last word. A comma becomes a word of its own, so "5,10" and "5 ,
    // 10" both give three words.
    for (const char c : sql.substr(limit + 5) + " ") {
        if (std::isspace(static_cast<unsigned char>(c)) || c == ',') {
            if (!word.empty()) words.push_back(word);
            if (c == ',') words.push_back(",");
            word.clear();
        } else {
            word += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
    }
    const auto number = [](const std::string& text) {
        // Nine digits fit an unsigned long of 32 bits. A trailing semicolon, as in "10;", makes
        // the word no number, and the statement is then left undecided.
        return !text.empty() && text.size() < 10 && text.find_first_not_of("0123456789") == std::string::npos;
    };
    unordered_limit out{trimmed(sql.substr(0, limit))};
    if (words.size() == 1 && number(words[0])) {
        out._count = std::stoul(words[0]);
    } else if (words.size() == 3 && number(words[0]) && words[1] == "OFFSET" && number(words[2])) {
        out._count = std::stoul(words[0]);
        out._offset = std::stoul(words[2]);
    } else if (words.size() == 3 && number(words[0]) && words[1] == "," && number(words[2])) {
        // In the comma form the offset comes first: "LIMIT 5, 10" skips 5 rows and returns 10.
        out._offset = std::stoul(words[0]);
        out._count = std::stoul(words[2]);
    } else {
        return std::nullopt;
    }
    return out;
}

// SUM over no rows or only NULLs is NULL; the wrapping turns that into 0. "SUM(a)" becomes
// "COALESCE(SUM(a), 0)".
std::string coalesce_sums(const std::string& sql) {
    std::string out;
    for (std::size_t i = 0; i < sql.size();) {
        if (copy_quoted(sql, i, out)) continue;
        const std::size_t open = skip_blanks(sql, i + 3);
        if (!word_at(sql, i, "SUM") || open >= sql.size() || sql[open] != '(') {
            out += sql[i++];
            continue;
        }
        std::size_t end = closing(sql, open);
        const std::size_t over = skip_blanks(sql, end);
        // A window belongs to the SUM before it, so the wrapping has to close after "OVER (...)"
        // or after a window's name; closing earlier would cut the expression in two.
        if (word_at(sql, over, "OVER")) {
            const std::size_t window = skip_blanks(sql, over + 4);
            if (window < sql.size() && sql[window] == '(') {
                end = closing(sql, window);
            } else {
                end = window;
                while (end < sql.size() && is_word(sql[end])) ++end;
            }
        }
        // The recursion starts after the word SUM, so it handles sums nested in the argument or
        // the window without meeting this one again. The three letters are copied to keep their
        // case.
        out += "COALESCE(" + sql.substr(i, 3) + coalesce_sums(sql.substr(i + 3, end - i - 3)) + ", 0)";
        i = end;
    }
    return out;
}

// Replaces the case functions by 26 nested REPLACE calls, one for each letter from a to z, so that
// letters outside ASCII such as é keep their case. "LOWER(s)" has REPLACE((s), 'A', 'a') at its
// core.
std::string ascii_case(const std::string& sql) {
    std::string out;
    for (std::size_t i = 0; i < sql.size();) {
        if (copy_quoted(sql, i, out)) continue;
        bool upper = false, lower = false;
        for (const char* word : {"UPPER", "UCASE"}) upper = upper || word_at(sql, i, word);
        for (const char* word : {"LOWER", "LCASE"}) lower = lower || word_at(sql, i, word);
        // All four names have five letters, so one offset finds the parenthesis after any of them.
        const std::size_t open = skip_blanks(sql, i + 5);
        if ((!upper && !lower) || open >= sql.size() || sql[open] != '(') {
            out += sql[i++];
            continue;
        }
        const std::size_t end = closing(sql, open);
        // The length leaves out both parentheses: in "UPPER(s)" open is 5 and end is 8, which
        // gives one character from 6. Calls nested in the argument are rewritten first.
        std::string text = "(" + ascii_case(sql.substr(open + 1, end - open - 2)) + ")";
        for (char letter = 'a'; letter <= 'z'; ++letter) {
            const char big = static_cast<char>(letter - 'a' + 'A');
            const char from = upper ? letter : big, to = upper ? big : letter;
            text = "REPLACE(" + text + ", '" + from + "', '" + to + "')";
        }
        out += text;
        i = end;
    }
    return out;
}

std::string like_in_collation(const std::string& sql, const std::string& collation) {
    std::string out;
    for (std::size_t i = 0; i < sql.size();) {
        if (copy_quoted(sql, i, out)) continue;
        const std::size_t pattern = skip_blanks(sql, i + 4);
        // Only a pattern written as a single-quoted literal gets the collation; a column or a
        // function call after LIKE stays as it is.
        if (!word_at(sql, i, "LIKE") || pattern >= sql.size() || sql[pattern] != '\'') {
            out += sql[i++];
            continue;
        }
        const std::size_t end = skip_quoted(sql, pattern);
        // The literal is copied whole, so a LIKE within it is not rewritten: "s LIKE 'a%'" becomes
        // "s LIKE 'a%' COLLATE " and the collation's name.
        out += sql.substr(i, end - i) + " COLLATE " + collation;
        i = end;
    }
    return out;
}

}  // namespace differential

// SET: the session options a client changes with user-variable assignments.
#include "query/query_set.h"

#include <algorithm>
#include <boost/algorithm/string/trim.hpp>
#include <cctype>
#include <limits>

#include "exception.h"
#include "log.h"
#include "query/query.h"
#include "response/simple.h"
#include "session.h"
#include "utils/text.h"

namespace tarnelsql::query {

namespace {

bool is_space(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// The engine's version: its parser runs an executable comment marked up to this version.
constexpr long engine_version = 101118;

// The end of the quoted text opened at `i` (its closing quote), a doubled quote or a
// backslash escape inside it included; the text's last character when it is not closed.
std::size_t quoted_end(const std::string& sql, std::size_t i) {
    const char c = sql[i];
    std::size_t end = i + 1;
    while (end < sql.size()) {
        if (sql[end] == '\\' && c != '`') {
            end += 2;
            continue;
        }
        if (sql[end] == c) {
            if (end + 1 < sql.size() && sql[end + 1] == c) {
                end += 2;
                continue;
            }
            break;
        }
        ++end;
    }
    return std::min(end, sql.size() - 1);
}

// The text with each executable comment ("/*!50000 ... */", "/*M!100100 ... */") replaced by
// its contents when the engine runs it, and by a blank when it skips it, as the engine's own
// parser decides.
std::string with_executable_comments(const std::string& sql) {
    std::string out;
    for (std::size_t i = 0; i < sql.size(); ++i) {
        const char c = sql[i];
        if (c == '\'' || c == '"' || c == '`') {
            const std::size_t end = quoted_end(sql, i);
            out.append(sql, i, end - i + 1);
            i = end;
            continue;
        }
        const std::size_t marker = sql.compare(i, 3, "/*!") == 0 ? 3 : sql.compare(i, 4, "/*M!") == 0 ? 4 : 0;
        if (marker == 0) {
            out += c;
            continue;
        }
        std::size_t begin = i + marker;
        std::size_t digits = 0;
        while (begin + digits < sql.size() && std::isdigit(static_cast<unsigned char>(sql[begin + digits]))) ++digits;
        const bool versioned = digits == 5 || digits == 6;
        const long version = versioned ? std::stol(sql.substr(begin, digits)) : 0;
        // "/*!" skips MySQL 5.7 and later (50700 to 99999); "/*M!" is the engine's own.
        const bool mysql_only = marker == 3 && version >= 50700 && version <= 99999;
        const bool runs = !versioned || (version <= engine_version && !mysql_only);
        if (versioned) begin += digits;
        std::size_t end = sql.find("*/", begin);
        if (end == std::string::npos) end = sql.size();
        out += ' ';
        if (runs) out.append(sql, begin, end - begin);
        out += ' ';
        i = end == sql.size() ? end : end + 1;
    }
    return out;
}

// The text's items at top-level commas, with comments replaced by a blank. The engine has
// parsed the statement, so quotes and parentheses are balanced.
std::vector<std::string> split_items(const std::string& sql) {
    std::vector<std::string> items(1);
    int depth = 0;
    for (std::size_t i = 0; i < sql.size(); ++i) {
        const char c = sql[i];
        std::string& item = items.back();
        if (c == '\'' || c == '"' || c == '`') {
            const std::size_t end = quoted_end(sql, i);
            item.append(sql, i, end - i + 1);
            i = end;
        } else if (c == '#' ||
                   (c == '-' && sql.compare(i, 2, "--") == 0 && (i + 2 == sql.size() || is_space(sql[i + 2])))) {
            while (i < sql.size() && sql[i] != '\n') ++i;
            item += ' ';
        } else if (c == '/' && sql.compare(i, 2, "/*") == 0) {
            const std::size_t end = sql.find("*/", i + 2);
            i = end == std::string::npos ? sql.size() : end + 1;
            item += ' ';
        } else if (c == ',' && depth == 0) {
            items.emplace_back();
        } else if (c == ';' && depth == 0) {
            break;  // the statement's end
        } else {
            if (c == '(') ++depth;
            if (c == ')' && depth > 0) --depth;
            item += c;
        }
    }
    for (auto& item : items) boost::algorithm::trim(item);
    return items;
}

// Removes `word` and the blanks after it from the front of `text` when it is its first word.
bool drop_word(std::string& text, const char* word) {
    const std::size_t n = std::char_traits<char>::length(word);
    if (text.size() < n || !utils::iequals(text.substr(0, n), word)) return false;
    if (text.size() > n && !is_space(text[n]) && text[n] != '@' && text[n] != '(') return false;
    text = boost::algorithm::trim_left_copy(text.substr(n));
    return true;
}

std::string unquoted(std::string name) {
    if (name.size() >= 2 && (name.front() == '`' || name.front() == '\'' || name.front() == '"') &&
        name.back() == name.front()) {
        return name.substr(1, name.size() - 2);
    }
    return name;
}

// Where the first "=" or ":=" outside quotes begins; a quoted name holds neither.
std::size_t assignment_operator(const std::string& item) {
    char quote = 0;
    for (std::size_t i = 0; i < item.size(); ++i) {
        const char c = item[i];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '\'' || c == '"' || c == '`') {
            quote = c;
        } else if (c == '=' || (c == ':' && i + 1 < item.size() && item[i + 1] == '=')) {
            return i;
        }
    }
    return std::string::npos;
}

// "@name := value" inside a value assigns the user variable too (SET @a := @b := 5 sets
// both); "=" there is a comparison. The user variable's name, when `value` starts so.
optional<std::string> chained_variable(const std::string& value) {
    if (value.size() < 2 || value[0] != '@' || value[1] == '@') return {};
    const std::size_t op = assignment_operator(value);
    if (op == std::string::npos || value[op] != ':') return {};
    const std::string name = unquoted(boost::algorithm::trim_copy(value.substr(1, op - 1)));
    const bool quoted = value[1] == '`' || value[1] == '\'' || value[1] == '"';
    const bool plain = std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '.';
    });
    if (name.empty() || !(quoted || plain)) return {};
    return name;
}

set_assignment read_assignment(const std::string& item) {
    set_assignment a;
    const std::size_t eq = assignment_operator(item);
    std::string head = boost::algorithm::trim_copy(item.substr(0, eq));
    if (eq != std::string::npos) {
        const std::size_t value_begin = item[eq] == ':' ? eq + 2 : eq + 1;
        a.value = boost::algorithm::trim_copy(item.substr(value_begin));
    }
    if (head.size() > 1 && head[0] == '@' && head[1] != '@') {
        a.user_variable = true;
        a.name = unquoted(boost::algorithm::trim_copy(head.substr(1)));
    } else {
        a.name = head;
        std::string rest = head;
        a.password = drop_word(rest, "PASSWORD");
    }
    return a;
}

}  // namespace

std::vector<set_assignment> set_assignments(const std::string& sql) {
    std::vector<std::string> items = split_items(with_executable_comments(sql));
    if (!drop_word(items.front(), "SET")) return {};
    for (const char* scope : {"SESSION", "LOCAL", "GLOBAL"}) {
        if (drop_word(items.front(), scope)) break;
    }
    std::vector<set_assignment> result;
    for (const auto& item : items) {
        if (item.empty()) continue;
        set_assignment a = read_assignment(item);
        std::vector<set_assignment> chain;
        while (a.user_variable) {
            const auto next = chained_variable(a.value);
            if (!next) break;
            chain.push_back(a);
            a.name = *next;
            a.value = boost::algorithm::trim_copy(a.value.substr(assignment_operator(a.value) + 2));
        }
        // Every variable of a chain gets the last value.
        for (auto& link : chain) link.value = a.value;
        result.insert(result.end(), chain.begin(), chain.end());
        result.push_back(a);
    }
    return result;
}

optional<std::int32_t> integer_value(const std::string& text) {
    std::string t = boost::algorithm::trim_copy(text);
    while (t.size() >= 2 && t.front() == '(' && t.back() == ')')
        t = boost::algorithm::trim_copy(t.substr(1, t.size() - 2));
    std::size_t i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
    if (i == t.size()) return {};
    std::int64_t value = 0;
    for (; i < t.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(t[i]))) return {};
        value = value * 10 + (t[i] - '0');
        if (value > std::int64_t(std::numeric_limits<std::int32_t>::max()) + 1) return {};
    }
    if (negative) value = -value;
    if (value > std::numeric_limits<std::int32_t>::max()) return {};
    return static_cast<std::int32_t>(value);
}

response::pointer query::set_option() {
    const std::vector<set_assignment> items = set_assignments(_sql);
    // SET PASSWORD would answer OK and change nothing.
    for (const auto& item : items) {
        if (item.password) throw not_supported("SET PASSWORD");
    }
    for (const auto& item : items) {
        if (item.user_variable) set_specific_option(item.name, item.value);
    }
    return ok();
}

void query::set_specific_option(const std::string& name, const std::string& value) {
    if (name == "maxTimeMS") {
        const auto ms = integer_value(value);
        if (!ms || *ms <= 0) throw out_of_range(name, value, "must be a positive integral number");
        _session.max_time_ms = std::chrono::milliseconds(*ms);
        LOG(INFO) << "maxTimeMS is now " << *ms;
        return;
    }
    int* option = name == "tarnelwOptimizer"     ? &_session.tarnelw_optimizer
                  : name == "explicitTableOrder" ? &_session.explicit_order
                  : name == "groupFirst"         ? &_session.group_first
                                                 : nullptr;
    if (!option) return;
    const auto number = integer_value(value);
    if (!number) throw out_of_range(name, value, "must be an integral number");
    *option = *number;
}

}  // namespace tarnelsql::query

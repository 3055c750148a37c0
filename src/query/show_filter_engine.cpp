/*
 * Filters the rows of a SHOW answer in memory by evaluating the engine's parsed WHERE items
 * against each row's BSON document. filter_shown_rows applies the LIKE pattern to the first
 * column, then tests the condition through a row_condition made for that row. There the condition
 * tree is walked recursively: columns and literals become a value (NULL, text or number), compare
 * orders two of them, and the outcomes are joined in three-valued logic where an empty truth is
 * NULL. An item kind without a case throws not_supported once the evaluation reaches it.
 */
#include "mariadb.h"  // must come first in every file that uses the engine's headers
#include "item.h"
#include "item_cmpfunc.h"
#include "item_func.h"

#include <cctype>
#include <cstdlib>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <variant>

#include "bsoncxx/element.h"
#include "exception.h"
#include "mysql/engine_text.h"
#include "query/show_filter.h"
#include "utils/like.h"
#include "utils/text.h"

namespace {

// Whether the statement wrote an ESCAPE clause: the flag is private to the LIKE item, and an
// explicit instantiation may name a private member.
template <typename Tag, typename Tag::type Member>
struct private_member {
    friend typename Tag::type get(Tag) { return Member; }
};
struct escape_written {
    using type = bool Item_func_like::*;
    // Declares the accessor so that a call with the tag finds it by argument-dependent lookup; its
    // body comes from the explicit instantiation below.
    friend type get(escape_written);
};
template struct private_member<escape_written, &Item_func_like::escape_used_in_parsing>;

}  // namespace

namespace tarnelsql::query {

namespace {

using tarnelsql::mysql::text;

// NULL, a text or a number.
using value = std::variant<std::monostate, std::string, double>;
using truth = std::optional<bool>;  // nothing: NULL

const char* const clause = "where clause";

// Being noreturn, it can end a switch branch of a function that must return a value.
[[noreturn]] void refuse() { throw not_supported("This WHERE condition of a SHOW statement"); }

// The number MySQL reads from the start of a text: 0 when none begins it.
double text_number(const std::string& s) {
    // Reads the longest numeric start: "12abc" gives 12, " -.5x" gives -0.5 and "abc" gives 0.
    std::size_t at = s.find_first_not_of(" \t\n");
    if (at == std::string::npos) return 0;
    // Steps over one sign, so that the next character can be required to be a digit or a point.
    // Without that test strtod would also accept words such as "inf" and "nan".
    std::size_t digits = at + (s[at] == '+' || s[at] == '-' ? 1 : 0);
    if (digits >= s.size() || !(std::isdigit(static_cast<unsigned char>(s[digits])) || s[digits] == '.')) return 0;
    // strtod would read a hexadecimal number; MySQL reads its leading 0.
    if (s.compare(digits, 2, "0x") == 0 || s.compare(digits, 2, "0X") == 0) return 0;
    return std::strtod(s.c_str() + at, nullptr);
}

// The value must not be NULL: std::get would throw for it. compare rules that out before it calls
// this.
double as_number(const value& v) {
    if (const auto* d = std::get_if<double>(&v)) return *d;
    return text_number(std::get<std::string>(v));
}

std::string as_text(const value& v) {
    if (const auto* s = std::get_if<std::string>(&v)) return *s;
    const double d = std::get<double>(v);
    const auto whole = static_cast<long long>(d);
    // A whole number is written without decimals, so 3.0 becomes "3" and fits the pattern '3'.
    return static_cast<double>(whole) == d ? std::to_string(whole) : std::to_string(d);
}

// The text as the default collation compares it: letter case and trailing blanks ignored.
std::string collation_key(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    for (char& c : s) c = utils::ascii_lower(c);
    return s;
}

// Negative, zero or positive; nothing when either side is NULL.
std::optional<int> compare(const value& a, const value& b) {
    if (std::holds_alternative<std::monostate>(a) || std::holds_alternative<std::monostate>(b)) return {};
    if (std::holds_alternative<std::string>(a) && std::holds_alternative<std::string>(b)) {
        // Two texts compare by their keys: "Root  " and "root" both become "root" and give 0.
        // Leading blanks still count.
        return collation_key(std::get<std::string>(a)).compare(collation_key(std::get<std::string>(b)));
    }
    // As soon as one side is a number both are compared as numbers, so the text "10a" equals 10.
    const double x = as_number(a), y = as_number(b);
    return x < y ? -1 : (x > y ? 1 : 0);
}

// NOT of NULL stays NULL, so a row with an undecided condition is dropped with or without the NOT.
truth negate(truth t) { return t ? truth(!*t) : t; }

// Evaluates a condition against one row. It keeps only a view, so the row's document must outlive
// it and must not be moved away before the test is done.
class row_condition {
public:
    explicit row_condition(bsoncxx::document::view row) : _row(row) {}

    value operand(Item* item) const {
        switch (item->type()) {
            case Item::FIELD_ITEM: return column(text(static_cast<Item_ident*>(item)->field_name));
            case Item::NULL_ITEM: return {};
            case Item::CONST_ITEM: {
                if (item->cmp_type() == STRING_RESULT) {
                    // The string returned may lie in this local buffer, so its bytes are copied
                    // into the result before the buffer goes.
                    String buffer;
                    const String* s = item->val_str(&buffer);
                    if (!s) return {};
                    return std::string(s->ptr(), s->length());
                }
                if (item->cmp_type() == INT_RESULT) return static_cast<double>(item->val_int());
                if (item->cmp_type() == REAL_RESULT || item->cmp_type() == DECIMAL_RESULT) return item->val_real();
                refuse();
            }
            default: refuse();
        }
    }

    // AND and OR arrive as COND_ITEM and are handled apart from the functions; NOT, AND and OR
    // come back here for their parts.
    truth test(Item* item) const {
        if (item->type() == Item::COND_ITEM) return junction(static_cast<Item_cond*>(item));
        if (item->type() != Item::FUNC_ITEM) {
            // A column or literal as a condition: a number is true unless 0.
            const value v = operand(item);
            if (std::holds_alternative<std::monostate>(v)) return {};
            if (!std::holds_alternative<double>(v)) refuse();
            return std::get<double>(v) != 0;
        }
        auto* f = static_cast<Item_func*>(item);
        Item** args = f->arguments();
        switch (f->functype()) {
            case Item_func::EQ_FUNC: return order(f, [](int c) { return c == 0; });
            case Item_func::NE_FUNC: return order(f, [](int c) { return c != 0; });
            case Item_func::LT_FUNC: return order(f, [](int c) { return c < 0; });
            case Item_func::LE_FUNC: return order(f, [](int c) { return c <= 0; });
            case Item_func::GT_FUNC: return order(f, [](int c) { return c > 0; });
            case Item_func::GE_FUNC: return order(f, [](int c) { return c >= 0; });
            case Item_func::EQUAL_FUNC: {
                const value a = operand(args[0]), b = operand(args[1]);
                const bool a_null = std::holds_alternative<std::monostate>(a);
                const bool b_null = std::holds_alternative<std::monostate>(b);
                // The `<=>` operator never yields NULL: NULL <=> NULL is true and NULL <=> 1 is
                // false.
                if (a_null || b_null) return a_null && b_null;
                return compare(a, b) == 0;
            }
            case Item_func::ISNULL_FUNC: return std::holds_alternative<std::monostate>(operand(args[0]));
            case Item_func::ISNOTNULL_FUNC: return !std::holds_alternative<std::monostate>(operand(args[0]));
            case Item_func::NOT_FUNC: return negate(test(args[0]));
            case Item_func::LIKE_FUNC: return like(static_cast<Item_func_like*>(f));
            case Item_func::IN_FUNC: return in(static_cast<Item_func_opt_neg*>(f));
            case Item_func::BETWEEN: {
                const value v = operand(args[0]);
                const auto low = compare(v, operand(args[1])), high = compare(v, operand(args[2]));
                truth inside;
                // One failed bound decides even if the other is NULL: 5 BETWEEN 7 AND NULL is
                // false, while 5 BETWEEN 3 AND NULL stays NULL. In the third test `!inside` asks
                // whether the result is still empty, not whether it is false.
                if (low && *low < 0) inside = false;
                if (high && *high > 0) inside = false;
                if (!inside && low && high) inside = true;
                return static_cast<Item_func_opt_neg*>(f)->negated ? negate(inside) : inside;
            }
            default: refuse();
        }
    }

private:
    // The row's value of the column `name`, letter case ignored.
    value column(const std::string& name) const {
        for (const auto& element : _row) {
            if (!utils::iequals(element.key(), name)) continue;
            switch (element.type()) {
                case bsoncxx::type::k_utf8: return std::string(element.get_utf8().value);
                case bsoncxx::type::k_int32: return static_cast<double>(element.get_int32().value);
                case bsoncxx::type::k_int64: return static_cast<double>(element.get_int64().value);
                case bsoncxx::type::k_double: return element.get_double().value;
                // A null and every type not listed above read as NULL.
                default: return {};
            }
        }
        // Only the current row is searched, so a column without a value has to be present in it as
        // a null.
        throw unknown_column(name, clause);
    }

    // `holds` gets the sign of the comparison and is not called when either side is NULL.
    template <typename Holds>
    truth order(Item_func* f, Holds holds) const {
        const auto c = compare(operand(f->arguments()[0]), operand(f->arguments()[1]));
        if (!c) return {};
        return holds(*c);
    }

    truth junction(Item_cond* cond) const {
        const bool all = cond->functype() == Item_func::COND_AND_FUNC;
        if (!all && cond->functype() != Item_func::COND_OR_FUNC) refuse();
        // Starts from the neutral value, true for AND and false for OR, which is also the result
        // when no part decides.
        truth result = all;
        List_iterator_fast<Item> it(*cond->argument_list());
        while (Item* part = it++) {
            const truth t = test(part);
            if (t && *t != all) return *t;  // false decides AND, true decides OR
            // Once emptied, the result stays NULL unless a later part decides: NULL AND true is
            // NULL, but NULL AND false returns false above.
            if (!t) result.reset();
        }
        return result;
    }

    truth like(Item_func_like* f) const {
        // Only the pattern is handed to the matcher, so another escape character could not be
        // honoured.
        if (f->*get(escape_written{})) refuse();
        const value subject = operand(f->arguments()[0]), pattern = operand(f->arguments()[1]);
        // Has to come before as_text, which cannot convert a NULL.
        if (std::holds_alternative<std::monostate>(subject) || std::holds_alternative<std::monostate>(pattern)) {
            return {};
        }
        bool matches = false;
        try {
            matches = utils::like_to_std_regex(as_text(pattern)).matches(as_text(subject));
        } catch (const std::regex_error&) {
            throw syntax_error("the LIKE pattern ends in an escape character");
        }
        return f->negated ? !matches : matches;
    }

    truth in(Item_func_opt_neg* f) const {
        const value v = operand(f->arguments()[0]);
        // A NULL in the list makes the result undecided, but a later match still wins: 1 IN (NULL,
        // 1) is true, 1 IN (NULL, 2) is NULL. Argument 0 is the value sought, so the list starts
        // at 1.
        truth found = false;
        for (unsigned i = 1; i < f->argument_count(); ++i) {
            const auto c = compare(v, operand(f->arguments()[i]));
            if (!c) {
                found.reset();
            } else if (*c == 0) {
                found = true;
                break;
            }
        }
        return f->negated ? negate(found) : found;
    }

    bsoncxx::document::view _row;
};

}  // namespace

void filter_shown_rows(response::documents_t& rows, const std::string* like, Item* where) {
    // The pattern is compiled once for all rows, and a malformed one throws before any row is
    // touched.
    optional<utils::like_matcher> pattern;
    if (like) {
        try {
            pattern.emplace(utils::like_to_std_regex(*like));
        } catch (const std::regex_error&) {
            throw syntax_error("the LIKE pattern ends in an escape character");
        }
    }
    response::documents_t kept;
    for (auto& row : rows) {
        const bsoncxx::document::view view = row.view();
        if (pattern) {
            const auto first = view.begin();
            // With a LIKE, a row that is empty or whose first column is not a text is dropped.
            if (first == view.end() || first->type() != bsoncxx::type::k_utf8 ||
                !pattern->matches(first->get_utf8().value)) {
                continue;
            }
        }
        // Only a true condition keeps the row; false and NULL both drop it.
        if (where && row_condition(view).test(where) != truth(true)) continue;
        // The move comes last because `view` still points into the row while the tests run. Rows
        // kept so far have left `rows`, so it is no longer complete if a later condition throws.
        kept.push_back(std::move(row));
    }
    rows = std::move(kept);
}

}  // namespace tarnelsql::query

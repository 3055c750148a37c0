// Text constants compared with numbers and dates, converted as MySQL converts them: a date
// or a number is never compared with a text in the pipeline, where nothing would be equal.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cstdint>

#include "exception.h"
#include "mysql/temporal.h"
#include "query/expr.h"
#include "query/expr_kinds.h"
#include "schema/schema.h"
#include "session.h"
#include "utils/text.h"

namespace tarnelsql::query {

namespace {

// What an operand's value is inside the pipeline.
enum class value_class { other, number, text, date };

value_class class_of(const expr& a) {
    // A folded date cast is a date: the text it is compared with is read as one.
    if (a.is_constant()) return a.date_valued() ? value_class::date : value_class::other;
    if (a.date_valued()) return value_class::date;
    // A boolean or a condition is the number 1 or 0.
    if (is_number_or_truth(a)) return value_class::number;
    return a.get_result_type() == bsoncxx::type::k_utf8 ? value_class::text : value_class::other;
}

bool is_number_constant(const expr& a) { return a.is_constant() && a.bson() && is_number_or_truth(a); }

std::string quoted(const std::string& text) { return "'" + utils::log_text(utils::oneline(text), 64) + "'"; }

}  // namespace

optional<bsoncxx::types::value> read_number(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\n\r\f\v");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t\n\r\f\v");
    std::string body = text.substr(first, last - first + 1);
    // from_chars takes no '+' and reads "inf" and "nan", which MySQL does not.
    const std::size_t digits = body[0] == '+' || body[0] == '-' ? 1 : 0;
    if (digits == body.size() || !(std::isdigit(static_cast<unsigned char>(body[digits])) || body[digits] == '.'))
        return {};
    if (body[0] == '+') body.erase(0, 1);
    const char* begin = body.data();
    const char* end = body.data() + body.size();
    if (body.find_first_of(".eE") == std::string::npos) {
        std::int64_t whole = 0;
        const auto [at, error] = std::from_chars(begin, end, whole);
        if (error == std::errc() && at == end) return bsoncxx::types::value(bsoncxx::types::b_int64{whole});
    }
    double real = 0;
    const auto [at, error] = std::from_chars(begin, end, real);
    if (error != std::errc() || at != end) return {};
    return bsoncxx::types::value(bsoncxx::types::b_double{real});
}

namespace {

// Floor division for a count of microseconds before 1970 too.
std::int64_t floor_ms(std::int64_t us) { return us / 1000 - (us % 1000 < 0 ? 1 : 0); }

}  // namespace

void expr::convert_compared_texts() {
    std::size_t first = 0, last = _args.size();
    const kind_traits& kind = traits(_type);
    if (kind.reads == operand_reading::compared && kind.group != kind_group::aggregate) {
        // Every operand is compared with every other.
    } else if (_type == type::HYB_CASE) {
        // A simple CASE compares its operand with each WHEN value.
        if (!_first_expr_num || *_first_expr_num != 0 || _args.empty()) return;
        first = 0;
        last = 1 + static_cast<std::size_t>(_when_count);
    } else {
        return;
    }
    last = std::min(last, _args.size());
    bool dates = false, numbers = false, texts = false, text_columns = false, number_constants = false;
    for (std::size_t i = first; i < last; ++i) {
        const expr& a = *_args[i];
        const value_class c = class_of(a);
        dates = dates || c == value_class::date;
        numbers = numbers || c == value_class::number;
        texts = texts || c == value_class::text;
        // A column the catalogue does not know is typed as text without being one.
        text_columns =
            text_columns || (c == value_class::text && a.get_type() == type::FIELD &&
                             _session.schema()->has_column(a._collection.db, a._collection.name, a.value(1)));
        number_constants = number_constants || is_number_constant(a);
    }
    // MySQL compares a text column with a number as two numbers, reading a number from the
    // text of every row; the backend would compare them as they are.
    if (text_columns && !dates && (numbers || number_constants))
        throw not_supported("Comparison of a text column with a number");
    if (!dates && !numbers && !number_constants) return;
    // The operands start after the simple CASE's own.
    if (_type == type::HYB_CASE) first = 1;
    for (std::size_t i = first; i < last; ++i) {
        auto& arg = _args[i];
        // A text literal, a text under COLLATE, a variable that holds a text.
        const auto constant = arg->is_constant() ? arg->bson() : optional<bsoncxx::types::value>{};
        if (!constant || constant->type() != bsoncxx::type::k_utf8) continue;
        const std::string text(constant->get_utf8().value);
        auto converted = std::make_shared<expr>(*arg, dates ? type::CAST_DATETIME : type::CAST_DECIMAL, exprs{arg});
        if (dates) {
            const auto us = mysql::read_datetime(text);
            if (!us) throw cannot_parse_date(text);
            converted->_bson =
                bsoncxx::types::value(bsoncxx::types::b_date{std::chrono::milliseconds(date_bound(i, *us))});
        } else {
            const auto number = read_number(text);
            if (!number) {
                throw not_supported("Comparison of a number with the text " + quoted(text) +
                                    ", which MySQL reads as a number only in part");
            }
            converted->_bson = number;
        }
        // Named as the conversion it stands for, not by the text it copied.
        converted->_value.clear();
        converted->make_names();
        arg = converted;
    }
}

std::int64_t expr::date_bound(std::size_t index, std::int64_t us) const {
    const std::int64_t floor = floor_ms(us);
    if (floor * 1000 == us) return floor;
    // The backend keeps milliseconds: a text with a finer fraction lies between two values,
    // and the comparison is written with the one that keeps MySQL's answer.
    type op = _type;
    if (traits(_type).group == kind_group::comparison && index == 0) {
        op = op == type::FUNC_LT   ? type::FUNC_GT
             : op == type::FUNC_LE ? type::FUNC_GE
             : op == type::FUNC_GT ? type::FUNC_LT
             : op == type::FUNC_GE ? type::FUNC_LE
                                   : op;
    } else if (traits(_type).group == kind_group::range && index > 0) {
        op = index == 1 ? type::FUNC_GE : type::FUNC_LE;
    } else if (traits(_type).group != kind_group::comparison) {
        op = type::FUNC_EQ;
    }
    switch (op) {
        case type::FUNC_GT:
        case type::FUNC_LE: return floor;
        case type::FUNC_GE:
        case type::FUNC_LT: return floor + 1;
        default: throw not_supported("Equality of a date with a text of finer than millisecond precision");
    }
}

}  // namespace tarnelsql::query

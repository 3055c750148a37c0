// Text constants compared with numbers and dates, converted as MySQL converts them: a date
// or a number is never compared with a text in the pipeline, where nothing would be equal.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>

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

bool is_date_constant(const expr& a) {
    return a.is_constant() && a.bson() && a.bson()->type() == bsoncxx::type::k_date;
}

value_class class_of(const expr& a) {
    if (a.is_constant()) return is_date_constant(a) ? value_class::date : value_class::other;
    if (a.date_valued()) return value_class::date;
    // A boolean or a condition is the number 1 or 0.
    if (is_number_or_truth(a)) return value_class::number;
    return a.get_result_type() == bsoncxx::type::k_utf8 ? value_class::text : value_class::other;
}

bool is_number_constant(const expr& a) { return a.is_constant() && a.bson() && is_number_or_truth(a); }

// A literal as written: an optional sign, digits and a fractional part ("20210304050607.0005").
bool plain_decimal(const std::string& text) {
    const std::size_t start = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    const std::size_t point = text.find('.');
    const auto digits = [&](std::size_t from, std::size_t to) {
        return std::all_of(text.begin() + static_cast<std::ptrdiff_t>(from),
                           text.begin() + static_cast<std::ptrdiff_t>(to),
                           [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
    };
    if (point == std::string::npos) return text.size() > start && digits(start, text.size());
    return point > start && digits(start, point) && digits(point + 1, text.size());
}

// Where the number constant `a` lies among the dates it is compared with, in microseconds. A
// decimal literal is read from its digits, exactly as written; a double to the microsecond.
std::int64_t compared_datetime(const expr& a) {
    const bsoncxx::types::value v = *a.bson();
    switch (v.type()) {
        case bsoncxx::type::k_int32: {
            const std::int64_t n = v.get_int32().value;
            return mysql::compared_number_datetime(n < 0, static_cast<std::uint64_t>(n < 0 ? -n : n), 0);
        }
        case bsoncxx::type::k_int64: {
            const std::int64_t n = v.get_int64().value;
            const auto magnitude =
                n < 0 ? std::uint64_t(0) - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
            return mysql::compared_number_datetime(n < 0, magnitude, 0);
        }
        case bsoncxx::type::k_bool: return mysql::compared_number_datetime(false, v.get_bool().value ? 1 : 0, 0);
        default: break;
    }
    const double d = v.get_double().value;
    const std::string& written = a.get_name();
    // Beyond this no number names a date: the zero date, also for the infinities and NaN.
    constexpr double beyond = 1e15;
    if (!(std::fabs(d) < beyond)) return mysql::zero_datetime_us;
    if (plain_decimal(written) && std::strtod(written.c_str(), nullptr) == d) {
        const std::size_t start = written[0] == '-' || written[0] == '+' ? 1 : 0;
        const std::size_t point = std::min(written.find('.'), written.size());
        std::uint64_t whole = 0;
        for (std::size_t i = start; i < point; ++i) whole = whole * 10 + static_cast<std::uint64_t>(written[i] - '0');
        // The engine keeps six digits of the fraction and drops the rest.
        std::string micros = point < written.size() ? written.substr(point + 1, 6) : std::string();
        micros.resize(6, '0');
        return mysql::compared_number_datetime(written[0] == '-', whole,
                                               static_cast<std::uint32_t>(std::stoul(micros)));
    }
    const double whole = std::trunc(std::fabs(d));
    const auto micros = static_cast<std::uint32_t>(std::trunc((std::fabs(d) - whole) * 1e6));
    return mysql::compared_number_datetime(d < 0, static_cast<std::uint64_t>(whole), micros);
}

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
        if (dates && convert_compared_number(i)) continue;
        // A text literal, a text under COLLATE, a variable that holds a text.
        const auto constant = arg->is_constant() ? arg->bson() : optional<bsoncxx::types::value>{};
        if (!constant || constant->type() != bsoncxx::type::k_utf8) continue;
        const std::string text(constant->get_utf8().value);
        auto converted = std::make_shared<expr>(*arg, dates ? type::CAST_DATETIME : type::CAST_DECIMAL, exprs{arg});
        if (dates) {
            const auto us = mysql::read_datetime(text);
            if (!us) throw cannot_parse_date(text);
            converted->_bson = bsoncxx::types::value(bsoncxx::types::b_date{
                std::chrono::milliseconds(date_bound(i, *us, "a text of finer than millisecond precision"))});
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

bool expr::convert_compared_number(std::size_t index) {
    static const char* const number_between =
        "a number of finer than millisecond precision or a day the calendar lacks";
    auto& arg = _args[index];
    const auto constant = arg->is_constant() ? arg->bson() : optional<bsoncxx::types::value>{};
    const bool number_constant =
        constant && (is_number_type(constant->type()) || constant->type() == bsoncxx::type::k_bool);
    if (!number_constant && class_of(*arg) != value_class::number) return false;
    // MySQL compares a number with a date as the date it reads in the number's digits.
    auto converted = std::make_shared<expr>(*arg, type::CAST_DATETIME, exprs{arg});
    if (number_constant) {
        converted->_bson = bsoncxx::types::value(bsoncxx::types::b_date{
            std::chrono::milliseconds(date_bound(index, compared_datetime(*arg), number_between))});
        converted->_value.clear();
    } else {
        // Read in each row; the builder writes a number of no date's form as the zero date.
        converted->_detail = compared_date_detail;
    }
    converted->make_names();
    arg = converted;
    return true;
}

std::int64_t expr::date_bound(std::size_t index, std::int64_t us, const char* between) const {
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
        default: throw not_supported(std::string("Equality of a date with ") + between);
    }
}

}  // namespace tarnelsql::query

// Constants of expression nodes: literals, and negations, square roots and date casts
// folded over constant arguments. Computing a constant never fails a statement.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "mysql/temporal.h"
#include "query/expr.h"
#include "query/expr_kinds.h"
#include "utils/date.h"

namespace tarnelsql::query {

namespace {

bool all_args_constant(expr::const_iterator begin, expr::const_iterator end) {
    for (auto it = begin; it != end; ++it)
        if (!(*it)->is_constant()) return false;
    return true;
}

// The milliseconds of a date cast of the point in time `us`: whole milliseconds, or the whole
// day of a date, counted down also before 1970.
std::int64_t cast_milliseconds(expr::type kind, std::int64_t us) {
    const std::int64_t unit = kind == expr::type::CAST_DATE ? 86400000000LL : 1000;
    const std::int64_t units = us / unit - (us % unit < 0 ? 1 : 0);
    return kind == expr::type::CAST_DATE ? units * 86400000 : units;
}

// Two's complement negation: the most negative value wraps to itself.
template <typename T>
T wrapping_negate(T v) {
    using U = std::make_unsigned_t<T>;
    return static_cast<T>(U(0) - static_cast<U>(v));
}

}  // namespace

void expr::set_bson(const std::string& text) {
    _value = text;
    _bson = bsoncxx::types::value(bsoncxx::types::b_utf8{_value});
}

void expr::set_bson(long value) { _bson = bsoncxx::types::value(bsoncxx::types::b_int64{value}); }

void expr::set_bson(bool value) { _bson = bsoncxx::types::value(bsoncxx::types::b_bool{value}); }

void expr::set_bson(double value) { _bson = bsoncxx::types::value(bsoncxx::types::b_double{value}); }

bool expr::fold_text_cast() {
    if ((_type != type::CAST_DATE && _type != type::CAST_DATETIME) || _args.size() != 1) return false;
    const auto& operand = _args.front()->bson();
    if (!operand || operand->type() != bsoncxx::type::k_utf8) return false;
    const auto us = mysql::cast_datetime(std::string(operand->get_utf8().value));
    if (us) {
        _bson = bsoncxx::types::value(bsoncxx::types::b_date{std::chrono::milliseconds(cast_milliseconds(_type, *us))});
        return true;
    }
    // MySQL reads no date in the text: the cast is the NULL constant.
    become_null();
    return true;
}

void expr::become_null() {
    _type = type::NNULL;
    _args.clear();
    _collection = {};
    _value.clear();
    _bson = bsoncxx::types::value(bsoncxx::types::b_null{});
}

bool expr::fold_null_argument() {
    const kind_traits& k = traits(_type);
    if (!k.null_strict || k.group == kind_group::aggregate || k.group == kind_group::window) return false;
    if (k.result == result_rule::fixed && k.type == bsoncxx::type::k_bool) return false;
    if (std::none_of(_args.begin(), _args.end(), [](const const_pointer& a) { return a->is_null(); })) return false;
    become_null();
    return true;
}

void expr::determine_const_value() {
    if (fold_null_argument()) return;
    if (!all_args_constant(args_begin(), args_end())) return;
    // A text is cast as MySQL casts it, never left to the backend's reading.
    if (fold_text_cast()) return;
    // A date with a zero month or day, which no pipeline date holds, still has parts.
    if (const auto field = zero_tolerant_part(_type); field && _args.size() == 1) {
        const auto& operand = _args.front()->bson();
        if (operand && operand->type() == bsoncxx::type::k_utf8) {
            if (const auto read = mysql::read_zero_field_date(std::string(operand->get_utf8().value))) {
                _bson = bsoncxx::types::value(
                    bsoncxx::types::b_int64{date_field_value(*field, read->year, read->month, read->day)});
                return;
            }
        }
    }
    try {
        switch (_type) {
            case type::FUNC_NEG: {
                auto first = _args.empty() ? optional<bsoncxx::types::value>() : _args.front()->bson();
                _bson.reset();
                if (!first) break;
                if (first->type() == bsoncxx::type::k_int32)
                    _bson = bsoncxx::types::value(bsoncxx::types::b_int32{wrapping_negate(first->get_int32().value)});
                else if (first->type() == bsoncxx::type::k_int64)
                    _bson = bsoncxx::types::value(bsoncxx::types::b_int64{wrapping_negate(first->get_int64().value)});
                else if (first->type() == bsoncxx::type::k_double)
                    set_bson(-first->get_double().value);
                break;
            }
            case type::FUNC_SQRT: {
                auto first = _args.empty() ? optional<bsoncxx::types::value>() : _args.front()->bson();
                _bson.reset();
                if (!first) break;
                optional<double> operand;
                if (first->type() == bsoncxx::type::k_int32)
                    operand = static_cast<double>(first->get_int32().value);
                else if (first->type() == bsoncxx::type::k_int64)
                    operand = static_cast<double>(first->get_int64().value);
                else if (first->type() == bsoncxx::type::k_double)
                    operand = first->get_double().value;
                else if (first->type() == bsoncxx::type::k_null)
                    _bson = bsoncxx::types::value(bsoncxx::types::b_null{});
                if (!operand) break;
                // As in MySQL the root of a negative number is NULL, never NaN.
                if (std::isnan(*operand) || *operand < 0)
                    _bson = bsoncxx::types::value(bsoncxx::types::b_null{});
                else
                    set_bson(std::sqrt(*operand));
                break;
            }
            case type::FUNC_COLLATE:
                // A collation changes no value.
                if (!_args.empty() && _args.front()->bson()) _bson = _args.front()->bson();
                break;
            case type::CAST_DATE:
            case type::CAST_DATETIME: {
                _bson.reset();
                if (_args.empty()) break;
                const auto us = mysql::read_datetime(_args.front()->value());
                if (!us) break;
                _bson = bsoncxx::types::value(
                    bsoncxx::types::b_date{std::chrono::milliseconds(cast_milliseconds(_type, *us))});
                break;
            }
            case type::CAST_TIME:
                _bson.reset();
                if (!_args.empty()) _bson = bsoncxx::types::value(utils::to_b_time(_args.front()->value()));
                break;
            default: break;
        }
    } catch (...) {
        // An unparsable date or an operand that cannot be negated leaves no constant.
        _bson.reset();
    }
}

}  // namespace tarnelsql::query

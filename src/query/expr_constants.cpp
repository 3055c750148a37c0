// Constants of expression nodes: literals, and negations, square roots and date casts
// folded over constant arguments. Computing a constant never fails a statement.
#include <algorithm>
#include <cmath>
#include <cstdint>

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

void expr::convert_date_texts() {
    const auto is_date = [](const const_pointer& a) {
        return !a->is_constant() && a->get_result_type() == bsoncxx::type::k_date;
    };
    std::size_t first = 0, last = _args.size();
    if (traits(_type).reads == operand_reading::compared) {
        if (!std::any_of(_args.begin(), _args.end(), is_date)) return;
    } else if (_type == type::HYB_CASE) {
        // A simple CASE compares its operand with each WHEN value.
        if (!_first_expr_num || *_first_expr_num != 0 || _args.empty() || !is_date(_args[0])) return;
        first = 1;
        last = 1 + static_cast<std::size_t>(_when_count);
    } else {
        return;
    }
    // A date never equals nor orders against a text: MySQL reads the text as a date, and so
    // does the pipeline wherever the comparison is written. A text that is no date stays.
    for (std::size_t i = first; i < last && i < _args.size(); ++i) {
        auto& arg = _args[i];
        if (arg->get_type() != type::STRING) continue;
        auto cast = std::make_shared<expr>(*arg, type::CAST_DATETIME, exprs{arg});
        if (!cast->bson()) continue;
        // Named as the cast it stands for, not by the text it copied.
        cast->_value.clear();
        cast->make_names();
        arg = cast;
    }
}

void expr::determine_const_value() {
    if (!all_args_constant(args_begin(), args_end())) return;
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
                _bson.reset();
                if (!_args.empty()) _bson = bsoncxx::types::value(utils::to_b_date(_args.front()->value()));
                break;
            case type::CAST_DATETIME:
                _bson.reset();
                if (!_args.empty()) _bson = bsoncxx::types::value(utils::to_b_datetime(_args.front()->value()));
                break;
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

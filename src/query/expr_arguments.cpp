// Arguments of functions that the pipeline forms have no place for: read into a form that
// keeps them, or refused, never dropped.
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "exception.h"
#include "query/expr.h"
#include "query/expr_kinds.h"

namespace tarnelsql::query {

namespace {

bool is_int_constant(const expr& e, long value) {
    const auto b = e.bson();
    if (!b) return false;
    if (b->type() == bsoncxx::type::k_int64) return b->get_int64().value == value;
    if (b->type() == bsoncxx::type::k_int32) return b->get_int32().value == value;
    return false;
}

}  // namespace

// TRIM(BOTH ' ' FROM s) is TRIM(s); any other remove string has no pipeline form.
void expr::drop_trim_remove() {
    if (_args.size() < 2) return;
    const auto remove = _args[1];
    if (remove->get_type() != type::STRING || remove->value() != " ")
        throw not_supported("TRIM, LTRIM or RTRIM of a remove string other than ' '");
    _args.pop_back();
}

// "$week" counts as WEEK's default mode 0 does.
void expr::drop_week_mode() {
    if (_args.size() < 2) return;
    if (!is_int_constant(*_args[1], 0)) throw not_supported("WEEK with a mode other than 0");
    _args.pop_back();
}

// CAST(x AS CHAR(n)) is the text's first n characters.
void expr::cut_to_length(unsigned length) {
    auto cast = std::make_shared<expr>(*this, type::CAST_CHAR, _args);
    _type = type::STR_SUBSTR;
    _args = {cast, std::make_shared<expr>(_session, collection{}, 1),
             std::make_shared<expr>(_session, collection{}, static_cast<int>(length))};
}

// CAST(x AS DECIMAL(m, d)) keeps d decimals (the engine's default is DECIMAL(10, 0)), and as in
// MySQL a value beyond m digits becomes the largest of the type: CAST(1000 AS DECIMAL(4,2)) is 99.99.
void expr::round_to_scale(unsigned precision, unsigned scale) {
    exprs operand = _args;
    if (!operand.empty()) operand[0] = read_as_number(operand[0], reads_number_at(type::CAST_DECIMAL, 0));
    auto cast = std::make_shared<expr>(*this, type::CAST_DECIMAL, operand);
    _type = type::FUNC_ROUND;
    _args = {cast, std::make_shared<expr>(_session, collection{}, static_cast<int>(scale))};
    _decimal_scale = scale;
    _decimal_precision = precision;
    const double limit = (std::pow(10.0, precision) - 1) / std::pow(10.0, scale);
    if (scale == 0 && precision <= 18)
        _decimal_limit = bsoncxx::types::value(bsoncxx::types::b_int64{static_cast<std::int64_t>(limit)});
    else
        _decimal_limit = bsoncxx::types::value(bsoncxx::types::b_double{limit});
    // Casts to different precisions are different expressions.
    _detail = "decimal(" + std::to_string(precision) + "," + std::to_string(scale) + ")";
}

}  // namespace tarnelsql::query

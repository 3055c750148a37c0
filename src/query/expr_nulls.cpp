// Where a value is NULL though none of its arguments is: the kind table's `nulls` and the
// arguments of the node decide it.
#include <algorithm>

#include "query/expr.h"
#include "query/expr_kinds.h"

namespace tarnelsql::query {

namespace {

// A number written in the statement (or folded), and its value.
optional<double> constant_number(const expr& e) {
    if (!e.is_constant() || !e.bson()) return {};
    const bsoncxx::types::value v = *e.bson();
    switch (v.type()) {
        case bsoncxx::type::k_int32: return v.get_int32().value;
        case bsoncxx::type::k_int64: return static_cast<double>(v.get_int64().value);
        case bsoncxx::type::k_double: return v.get_double().value;
        default: return {};
    }
}

// IF, CASE, IFNULL, COALESCE: NULL unless every value they may choose is a constant other
// than NULL.
bool may_choose_null(const expr& e) {
    const auto valued = [](const expr::const_pointer& a) { return a->is_constant() && !a->is_null(); };
    // IFNULL and COALESCE: never NULL when the last argument is such a constant.
    if (e.case_when_count() < 1) return e.arg_count() == 0 || !valued(e.args().back());
    // IF and CASE: every result, the ELSE included.
    const auto else_index = e.case_else_expr_index();
    if (!else_index) return true;
    const std::size_t first_then = (e.case_first_expr_index() ? 1 : 0) + e.case_when_count();
    for (std::size_t i = first_then; i < first_then + e.case_when_count(); ++i) {
        if (!valued(e.arg(i))) return true;
    }
    return !valued(e.arg(*else_index));
}

// Whether an argument read as a date may be no date: a number or a text (a NULL makes the
// result NULL anyway).
bool may_read_no_date(const expr& e, std::size_t count) {
    const std::size_t n = std::min(count, e.arg_count());
    return std::any_of(e.args_begin(), e.args_begin() + static_cast<std::ptrdiff_t>(n),
                       [](const expr::const_pointer& a) { return !a->is_null() && !a->date_valued(); });
}

}  // namespace

bool divides_by_zero(const expr& e) {
    if (traits(e.get_type()).nulls != own_null::zero_divisor || e.arg_count() < 2) return false;
    const expr& divisor = *e.arg(1);
    if (divisor.is_null()) return false;
    const optional<double> value = constant_number(divisor);
    return !value || *value == 0;
}

bool makes_null(const expr& e, const expr* reader) {
    // A value decided when the statement is read (a folded date cast) is what it is.
    if (e.bson()) return false;
    const kind_traits& k = traits(e.get_type());
    switch (k.nulls) {
        case own_null::never: return false;
        case own_null::not_a_date: return may_read_no_date(e, k.date_operands);
        case own_null::cast_no_date:
            // A comparison, BETWEEN or IN reads the cast's zero date, below every date.
            if (reader && traits(reader->get_type()).reads == operand_reading::compared &&
                traits(reader->get_type()).group != kind_group::aggregate)
                return false;
            return may_read_no_date(e, k.date_operands);
        case own_null::zero_divisor: return divides_by_zero(e);
        case own_null::chosen: return may_choose_null(e);
        case own_null::negative: {
            if (e.arg_count() == 0) return false;
            const optional<double> value = constant_number(*e.arg(0));
            return !value || *value < 0;
        }
        case own_null::unread: return true;
    }
    return false;
}

}  // namespace tarnelsql::query

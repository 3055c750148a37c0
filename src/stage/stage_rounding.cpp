// ROUND and TRUNCATE as MySQL computes them. MySQL rounds an exact number (an integer or a
// DECIMAL) on its decimal digits, half away from zero, and a double on its binary value with
// rint(), half to even: ROUND(0.5) is 1, ROUND(0.5e0) is 0. The pipeline holds an exact
// number as the double nearest to it, whose shortest decimal text is the number itself.
#include <cmath>
#include <cstdint>

#include "exception.h"
#include "query/expr_kinds.h"
#include "stage/stage.h"

namespace tarnelsql::stage {

namespace {

using bsoncxx::builder::basic::kvp;
using bsoncxx::builder::basic::sub_array;
using bsoncxx::builder::basic::sub_document;
using type = query::expr::type;

// The value of an integer constant; none for anything else.
optional<long> places_of(const query::expr& e) {
    const auto value = e.bson();
    if (!e.is_constant() || !value) return {};
    if (value->type() == bsoncxx::type::k_int32) return value->get_int32().value;
    if (value->type() == bsoncxx::type::k_int64) return static_cast<long>(value->get_int64().value);
    return {};
}

// {operator: [left, right]}
template <typename Left, typename Right>
void binary(sub_document doc, const char* op, Left left, Right right) {
    doc.append(kvp(op, [&](sub_array operands) {
        operands.append(left);
        operands.append(right);
    }));
}

// The value at `value` with the sign of a negative zero dropped: -0 + 0 is 0.
template <typename Value>
void unsigned_zero(sub_document doc, Value value) {
    binary(doc, "$add", value, 0);
}

}  // namespace

void stage::build_round(sub_document doc, const query::expr& e) {
    const bool truncate = e.get_type() == type::FUNC_TRUNCATE;
    const query::expr& operand = *e.arg(0);
    const optional<long> places = e.arg_count() > 1 ? places_of(*e.arg(1)) : optional<long>{0};
    const bool exact = query::form_of(operand).exact;
    if (!places) {
        // MySQL rounds the decimal digits of an exact number; the server's "$round" rounds
        // the binary double, which differs at the halves.
        if (exact && !query::is_integral(operand))
            throw not_supported("ROUND or TRUNCATE of an exact number to places that are not an integer constant");
        return append_func_args(doc, e);
    }
    // An integer keeps its digits and its type to any number of decimals.
    if (query::is_integral(operand) && *places >= 0) return append_func_args(doc, e);
    if (exact) return build_exact_round(doc, e.args_begin(), *places, truncate);
    build_double_round(doc, e.args_begin(), *places, truncate);
}

void stage::build_double_round(sub_document doc, query::expr::const_iterator it, long places, bool truncate) {
    // rint(x * 10^d) / 10^d, or rint(x / 10^-d) * 10^-d: the product in doubles, as MySQL
    // computes it (0.005e0 * 100 is 0.5 and rounds to 0).
    const double factor = std::pow(10.0, static_cast<double>(places < 0 ? -places : places));
    const char* whole = truncate ? "$truncate" : "$round";
    const auto scaled = [&](sub_document d) {
        d.append(kvp(places < 0 ? "$divide" : "$multiply", [&](sub_array operands) {
            append_number(operands, it);
            operands.append(factor);
        }));
    };
    const auto rounded = [&](sub_document d) {
        d.append(kvp(whole, [&](sub_array operands) {
            if (places == 0)
                append_number(operands, it);
            else
                operands.append(scaled);
            operands.append(0);
        }));
    };
    if (places == 0) return unsigned_zero(doc, rounded);
    unsigned_zero(doc, [&](sub_document d) { binary(d, places < 0 ? "$multiply" : "$divide", rounded, factor); });
}

void stage::build_exact_round(sub_document doc, query::expr::const_iterator it, long places, bool truncate) {
    // With k the whole part of |n| * 10^d, the decimal text of n reaches k + 1 (or the half,
    // k + 0.5, when rounding) when |n| is at least the double nearest to (k + 1) / 10^d: the
    // product itself may land below it (1.005 * 100 is 100.49999999999999, 0.29 * 100 is
    // 28.999999999999996). Negative places divide by 10^-d instead.
    const bool negative = places < 0;
    const double factor = std::pow(10.0, static_cast<double>(negative ? -places : places));
    constexpr double whole_from = 0x1p52;  // a double this large has no fraction
    const double step = truncate ? 1.0 : 0.5;
    const auto absolute = [&](sub_document d) { d.append(kvp("$abs", "$$number")); };
    const auto threshold = [&](sub_document d) {
        d.append(kvp(negative ? "$multiply" : "$divide", [&](sub_array operands) {
            operands.append([&](sub_document sum) { binary(sum, "$add", "$$low", step); });
            operands.append(factor);
        }));
    };
    const auto rounded_up = [&](sub_document d) {
        d.append(kvp("$let", [&](sub_document let) {
            let.append(kvp("vars", [&](sub_document vars) {
                vars.append(kvp("low", [&](sub_document floor) { floor.append(kvp("$floor", "$$scaled")); }));
            }));
            let.append(kvp("in", [&](sub_document in) {
                in.append(kvp("$cond", [&](sub_array branches) {
                    branches.append([&](sub_document gte) { binary(gte, "$gte", absolute, threshold); });
                    branches.append([&](sub_document up) { binary(up, "$add", "$$low", 1); });
                    branches.append("$$low");
                }));
            }));
        }));
    };
    const auto whole = [&](sub_document d) {
        d.append(kvp("$cond", [&](sub_array branches) {
            branches.append([&](sub_document gte) { binary(gte, "$gte", "$$scaled", whole_from); });
            branches.append("$$scaled");
            branches.append(rounded_up);
        }));
    };
    const auto magnitude = [&](sub_document d) { binary(d, negative ? "$multiply" : "$divide", whole, factor); };
    const auto sign = [&](sub_document d) {
        d.append(kvp("$cond", [&](sub_array branches) {
            branches.append([&](sub_document lt) { binary(lt, "$lt", "$$number", 0); });
            branches.append(-1);
            branches.append(1);
        }));
    };
    const auto signed_value = [&](sub_document d) {
        unsigned_zero(d, [&](sub_document product) { binary(product, "$multiply", sign, magnitude); });
    };
    const auto scaled = [&](sub_document d) {
        d.append(kvp("$let", [&](sub_document let) {
            let.append(kvp("vars", [&](sub_document vars) {
                vars.append(kvp("scaled", [&](sub_document product) {
                    binary(product, negative ? "$divide" : "$multiply", absolute, factor);
                }));
            }));
            let.append(kvp("in", signed_value));
        }));
    };
    doc.append(kvp("$let", [&](sub_document let) {
        let.append(kvp("vars", [&](sub_document vars) { append_number_kvp(vars, "number", it); }));
        let.append(kvp("in", scaled));
    }));
}

}  // namespace tarnelsql::stage

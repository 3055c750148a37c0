// The accumulators of aggregate functions, as "$group" and the other stages write them.
#include <cstdint>

#include "check.h"
#include "exception.h"
#include "stage/stage.h"

namespace tarnelsql::stage {

namespace {

using bsoncxx::builder::basic::kvp;
using type = query::expr::type;

// The query model gives every aggregate an argument (COUNT(*) the star node).
void require_argument(const query::expr& e, const std::string& what) {
    QL_CHECK(e.arg_count() != 0, what + " with no arguments");
}

// Only a group stage computes aggregates, each as a whole accumulator. One met anywhere
// else (a WHERE condition, inside another aggregate) has no grouping to compute it.
void check_accumulator(const query::expr& e, step s, int level) {
    bool nested = false;
    for (const auto& a : e.args()) nested = nested || !a->get_aggs().empty();
    if (nested || (s != step::group_fact && s != step::group_mix) || level != 1)
        throw syntax_error("Invalid use of group function");
}

// COUNT of something that is never null counts every row.
bool counts_every_row(type kind) {
    return kind == type::ASTERISK || kind == type::INT || kind == type::STRING || kind == type::DOUBLE;
}

}  // namespace

void stage::build_aggregation_function(sub_document ret, const query::expr& exp) {
    require_argument(exp, func_name(exp));
    check_accumulator(exp, _step, _build_expr_level);
    // One operand only: the forms with more (GROUP_CONCAT(a, b)) are refused when the
    // statement is read.
    if (reads_number(exp, exp.args_begin())) {
        append_number_kvp(ret, func_name(exp), exp.args_begin());
    } else {
        append_kvp(ret, func_name(exp), *exp.arg(0));
    }
}

void stage::build_count_distinct(sub_document ret, const query::expr& exp) {
    require_argument(exp, "$countDistinct");
    check_accumulator(exp, _step, _build_expr_level);
    append_kvp(ret, func_name(exp), *exp.arg(0));
}

void stage::build_agg_count(sub_document ret, const query::expr& exp) {
    require_argument(exp, "$count");
    check_accumulator(exp, _step, _build_expr_level);
    if (counts_every_row(exp.arg(0)->get_type())) {
        ret.append(kvp("$sum", std::int64_t{1}));
        return;
    }
    // Rows whose operand is NULL or missing add null, which the sum skips; a CASE is such an
    // operand.
    ret.append(kvp("$sum", [&](sub_document sum) {
        sum.append(kvp("$cond", [&](sub_array cond) {
            cond.append([&](sub_document test) { write_null_test(test, exp.args_begin(), false); });
            cond.append(std::int32_t{1});
            cond.append(bsoncxx::types::b_null{});
        }));
    }));
}

}  // namespace tarnelsql::stage

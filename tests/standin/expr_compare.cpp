// Comparison and logic: $eq $ne $gt $gte $lt $lte $cmp (the server's order of values, where
// missing orders before null), $and $or $not (truthiness; $and and $or stop early).
#include "expression_operators.h"

namespace standin {
namespace {

template <bool (*holds)(int)>
value comparison(std::vector<value>& arguments) {
    return value::of_bool(holds(compare(arguments[0], arguments[1])));
}

bool is_eq(int c) { return c == 0; }
bool is_ne(int c) { return c != 0; }
bool is_gt(int c) { return c > 0; }
bool is_gte(int c) { return c >= 0; }
bool is_lt(int c) { return c < 0; }
bool is_lte(int c) { return c <= 0; }

value cmp(std::vector<value>& arguments) { return value::of_int32(compare(arguments[0], arguments[1])); }

value not_(std::vector<value>& arguments) { return value::of_bool(!arguments[0].truthy()); }

template <bool stop_on>
value junction(const bson_iter_t* operand, const bson_t* root, const evaluation_context& context) {
    if (!BSON_ITER_HOLDS_ARRAY(operand)) return value::of_bool(evaluate(operand, root, context).truthy());
    bson_iter_t item;
    bson_iter_recurse(operand, &item);
    while (bson_iter_next(&item))
        if (evaluate(&item, root, context).truthy() == stop_on) return value::of_bool(stop_on);
    return value::of_bool(!stop_on);
}

}  // namespace

const std::vector<operator_row>& comparison_operators() {
    static const std::vector<operator_row> rows = {
        {"$eq", 2, 2, comparison<is_eq>, nullptr},
        {"$ne", 2, 2, comparison<is_ne>, nullptr},
        {"$gt", 2, 2, comparison<is_gt>, nullptr},
        {"$gte", 2, 2, comparison<is_gte>, nullptr},
        {"$lt", 2, 2, comparison<is_lt>, nullptr},
        {"$lte", 2, 2, comparison<is_lte>, nullptr},
        {"$cmp", 2, 2, cmp, nullptr},
        {"$not", 1, 1, not_, nullptr},
        {"$and", 0, -1, nullptr, junction<false>},
        {"$or", 0, -1, nullptr, junction<true>},
    };
    return rows;
}

}  // namespace standin

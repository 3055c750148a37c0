// Conditionals and null tests: $cond ([if, then, else] or {if, then, else}; only the chosen
// branch is evaluated), $ifNull (the first argument that is neither null nor missing, else
// the last), $switch, $type, $isNumber, $let; the expression forms of $max and $min (the
// largest or smallest argument, or element of a single array argument, null and missing
// left out: null when nothing is left), $arrayElemAt (an index from the end when negative;
// missing beyond the array) and $size.
#include "expression_operators.h"

namespace standin {
namespace {

// The member `name` of an operator's document operand.
bool member(const bson_iter_t* operand, const char* name, bson_iter_t* found) {
    bson_iter_t inner;
    bson_iter_recurse(operand, &inner);
    // bson_iter_find only moves forward, so each lookup starts from a fresh iterator and the keys
    // may stand in any order. `found` is written only on success.
    return bson_iter_find(&inner, name) && (*found = inner, true);
}

value cond(const bson_iter_t* operand, const bson_t* root, const evaluation_context& context) {
    bson_iter_t if_, then_, else_;
    if (BSON_ITER_HOLDS_ARRAY(operand)) {
        bson_iter_t item;
        bson_iter_recurse(operand, &item);
        int count = 0;
        // Only positions are recorded here; nothing is evaluated. The loop runs on past the third
        // item so that the message can give the full count.
        while (bson_iter_next(&item)) {
            if (count == 0) if_ = item;
            if (count == 1) then_ = item;
            if (count == 2) else_ = item;
            ++count;
        }
        if (count != 3)
            throw argument_error(
                "$cond", "Expression $cond takes exactly 3 arguments. " + std::to_string(count) + " were passed in.");
    } else if (BSON_ITER_HOLDS_DOCUMENT(operand)) {
        if (!member(operand, "if", &if_)) throw argument_error("$cond", "Missing 'if' parameter to $cond", 17080);
        if (!member(operand, "then", &then_)) throw argument_error("$cond", "Missing 'then' parameter to $cond", 17081);
        if (!member(operand, "else", &else_)) throw argument_error("$cond", "Missing 'else' parameter to $cond", 17082);
    } else {
        throw argument_error("$cond", "Expression $cond takes exactly 3 arguments. 1 were passed in.");
    }
    // The condition can guard its branches: when it tests a divisor for zero, the $divide in the
    // other branch is not reached.
    return evaluate(evaluate(&if_, root, context).truthy() ? &then_ : &else_, root, context);
}

value if_null(const bson_iter_t* operand, const bson_t* root, const evaluation_context& context) {
    uint32_t count = 0;
    bson_iter_t item;
    // An operand that is not an array leaves the count at 0 and fails the test below.
    if (BSON_ITER_HOLDS_ARRAY(operand) && bson_iter_recurse(operand, &item))
        while (bson_iter_next(&item)) ++count;
    if (count < 2)
        throw argument_error("$ifNull", "$ifNull needs at least two arguments, had: " + std::to_string(count), 1257300);
    // Counting used up the iterator, so it is set back to the start.
    bson_iter_recurse(operand, &item);
    for (uint32_t i = 1; bson_iter_next(&item); ++i) {
        value v = evaluate(&item, root, context);
        // The last argument is returned whatever it is, so the result can itself be null or
        // missing. Arguments after the one returned are not evaluated.
        if (!v.nullish() || i == count) return v;
    }
    return value::null();
}

value switch_(const bson_iter_t* operand, const bson_t* root, const evaluation_context& context) {
    bson_iter_t branches, fallback;
    if (!BSON_ITER_HOLDS_DOCUMENT(operand) || !member(operand, "branches", &branches) ||
        !BSON_ITER_HOLDS_ARRAY(&branches))
        throw argument_error("$switch", "$switch requires at least one branch", 40068);
    bson_iter_t branch;
    bson_iter_recurse(&branches, &branch);
    // Branches are checked as they are reached, so a malformed one after the first match raises no
    // error, and "default" is looked up only when no case holds.
    while (bson_iter_next(&branch)) {
        bson_iter_t case_, then_;
        if (!BSON_ITER_HOLDS_DOCUMENT(&branch) || !member(&branch, "case", &case_) || !member(&branch, "then", &then_))
            throw argument_error("$switch", "$switch requires each branch to have 'case' and 'then'", 40064);
        if (evaluate(&case_, root, context).truthy()) return evaluate(&then_, root, context);
    }
    if (!member(operand, "default", &fallback))
        throw argument_error("$switch",
                             "$switch could not find a matching branch for an input, and no default was "
                             "specified.",
                             40066);
    return evaluate(&fallback, root, context);
}

value let(const bson_iter_t* operand, const bson_t* root, const evaluation_context& context) {
    bson_iter_t vars, in;
    if (!BSON_ITER_HOLDS_DOCUMENT(operand) || !member(operand, "vars", &vars) || !member(operand, "in", &in) ||
        !BSON_ITER_HOLDS_DOCUMENT(&vars))
        throw argument_error("$let", "$let requires 'vars' and 'in'", 16710);
    // A copy, so the new bindings hold inside "in" only and the caller's variables stay as they
    // were.
    evaluation_context inner = context;
    bson_iter_t variable;
    // Each variable is evaluated in the outer context, so variables of one $let do not see each
    // other: with x bound to 1 outside, {x: 2, y: "$$x"} gives y the value 1.
    bson_iter_recurse(&vars, &variable);
    while (bson_iter_next(&variable)) inner.variables[bson_iter_key(&variable)] = evaluate(&variable, root, context);
    return evaluate(&in, root, inner);
}

value type(std::vector<value>& arguments) { return value::of_string(type_name(arguments[0])); }

value is_number(std::vector<value>& arguments) { return value::of_bool(arguments[0].is_number()); }

// `sign` flips the comparison for $min: compare(3, 5) is negative, times -1 positive, so 3
// replaces 5. The test is strict, so the first of equal candidates stays. With two or more
// arguments an array is not opened but compared as one value.
template <int sign>
value extreme(std::vector<value>& arguments) {
    std::vector<value> candidates =
        arguments.size() == 1 && arguments[0].is_array() ? array_elements(arguments[0]) : arguments;
    value best = value::null();
    for (const value& candidate : candidates)
        if (!candidate.nullish() && (best.nullish() || compare(candidate, best) * sign > 0)) best = candidate;
    return best;
}

value array_elem_at(std::vector<value>& arguments) {
    if (any_nullish(arguments)) return value::null();
    if (!arguments[0].is_array())
        throw type_error("$arrayElemAt", "'s first argument must be an array", arguments[0], 28689);
    // 2.0 is accepted as an index and 1.5 is not, since no integer equals it.
    if (!arguments[1].is_number() || arguments[1].as_double() != static_cast<double>(arguments[1].as_int64()))
        throw type_error("$arrayElemAt", "'s second argument must be a whole number", arguments[1], 28690);
    std::vector<value> elements = array_elements(arguments[0]);
    int64_t index = arguments[1].as_int64();
    // With four elements -1 becomes 3, the last one, while -5 becomes -1 and is still negative, so
    // the result is missing.
    if (index < 0) index += static_cast<int64_t>(elements.size());
    if (index < 0 || index >= static_cast<int64_t>(elements.size())) return value();
    return elements[static_cast<size_t>(index)];
}

// Null and missing are not arrays, so they fail here instead of giving null.
value size(std::vector<value>& arguments) {
    if (!arguments[0].is_array())
        throw type_error("$size", "The argument to $size must be an array", arguments[0], 17124);
    return value::of_int32(static_cast<int32_t>(array_elements(arguments[0]).size()));
}

}  // namespace

// cond, if_null, switch_ and let stand in the last column because they decide themselves what to
// evaluate and in which context; they also check the shape of their operand. array_elem_at and
// size index their arguments and rely on the counts given here.
const std::vector<operator_row>& conditional_operators() {
    static const std::vector<operator_row> rows = {
        {"$cond", 0, 0, nullptr, cond},
        {"$ifNull", 0, 0, nullptr, if_null},
        {"$switch", 0, 0, nullptr, switch_},
        {"$let", 0, 0, nullptr, let},
        {"$type", 1, 1, type, nullptr},
        {"$isNumber", 1, 1, is_number, nullptr},
        {"$max", 1, -1, extreme<1>, nullptr},
        {"$min", 1, -1, extreme<-1>, nullptr},
        {"$arrayElemAt", 2, 2, array_elem_at, nullptr},
        {"$size", 1, 1, size, nullptr},
    };
    return rows;
}

}  // namespace standin

// CASE and IF as nested "$cond", IFNULL and COALESCE as nested "$ifNull".
#include <memory>

#include "check.h"
#include "exception.h"
#include "projected.h"
#include "stage/stage.h"
#include "utils/text.h"

namespace tarnelsql::stage {

namespace {

using bsoncxx::builder::basic::kvp;

}  // namespace

// Refuses a text operand by throwing before anything is written for it. The server's aggregation
// operators count every string as true, even '0', so letting one through would change the answer
// instead of failing.
void stage::check_truth_operand(const query::expr& e) const {
    // MySQL reads a text as the number it begins with ('1x' is true, 'card' false).
    if (e.get_result_type() == bsoncxx::type::k_utf8) {
        const std::string name = e.is_field() ? e.get_field_name() : e.get_name();
        throw not_supported("A text as a condition ('" + utils::oneline(name) + "')");
    }
}

// Guards the members of a conjunction in query form, where each must be an operator on a field.
// The BOOL exit has to come first, since a decided truth value is itself constant and the last
// test would refuse it.
void stage::check_condition(const query::expr& e) const {
    // A condition decided before any row is read stands as its truth value.
    if (e.get_type() == query::expr::type::BOOL) return;
    check_truth_operand(e);
    if (e.is_field()) throw not_supported("Column '" + e.get_name() + "' as a condition");
    if (e.is_constant() || e.bson() || _projected.exists(e)) {
        throw not_supported("A bare value as a condition");
    }
}

void stage::append_truth(sub_array arr, query::expr::const_iterator flag) {
    arr.append([&](sub_document doc) { write_truth(doc, flag); });
}

// Four tests are written from two: truth and falsity. Both give false for NULL, so wrapping them
// in "$not" makes NULL IS NOT TRUE and NULL IS NOT FALSE true, as SQL wants.
void stage::build_truth_test(sub_document doc, const query::expr& e) {
    using type = query::expr::type;
    QL_CHECK(e.arg_count() == 1, "IS [NOT] TRUE or FALSE with other than one operand");
    const auto operand = e.args_begin();
    switch (e.get_type()) {
        case type::ISTRUE: write_truth(doc, operand); break;
        case type::ISFALSE: append_falsity(doc, operand); break;
        case type::ISNOTTRUE: doc.append(kvp("$not", [&](sub_array arr) { append_truth(arr, operand); })); break;
        default:
            doc.append(kvp("$not", [&](sub_array arr) {
                arr.append([&](sub_document falsity) { append_falsity(falsity, operand); });
            }));
            break;
    }
}

// Joins three tests on the same operand, which is therefore written out three times. For 5 all
// three hold; for NULL or a missing field the first fails; for 0 or false one of the other two
// does.
void stage::write_truth(sub_document doc, query::expr::const_iterator flag) {
    check_truth_operand(**flag);
    // As in MySQL a value is true when it is neither NULL (nor missing) nor 0 nor false.
    doc.append(kvp("$and", [&](sub_array tests) {
        tests.append([&](sub_document present) { write_null_test(present, flag, false); });
        auto not_equal = [&](auto value) {
            tests.append([&](sub_document test) {
                test.append(kvp("$ne", [&](sub_array operands) {
                    append_arg(operands, flag);
                    operands.append(value);
                }));
            });
        };
        // Both are needed: aggregation comparison looks at the type too, so false is not equal to
        // 0.
        not_equal(0);
        not_equal(false);
    }));
}

// Finds the parts of the CASE in one flat argument list: the operand if there is one, then every
// WHEN, then every THEN. With an operand and two WHENs, first_when is 1, the WHENs are at 1 and 2,
// the THENs at 3 and 4, and end is 5.
void stage::build_case(sub_document doc, const query::expr& e) {
    const auto operand_index = e.case_first_expr_index();
    const auto else_index = e.case_else_expr_index();
    const int when_count = e.case_when_count();
    const std::size_t first_when = operand_index ? 1 : 0;
    // Must pass before the iterators below are formed, as they are advanced by these counts with
    // no further test.
    QL_CHECK(when_count >= 1 && first_when + 2 * static_cast<std::size_t>(when_count) <= e.arg_count(),
             "CASE without a WHEN/THEN pair for each of its " + std::to_string(when_count) + " WHENs");
    optional<query::expr::const_iterator> operand;
    optional<query::expr::const_iterator> else_result;
    if (operand_index) operand = e.args_begin() + *operand_index;
    if (else_index) else_result = e.args_begin() + *else_index;
    const auto when = e.args_begin() + static_cast<std::ptrdiff_t>(first_when);
    const auto then = when + when_count;
    const auto end = then + when_count;
    const auto arr = build_case_array(e, operand, else_result, when, then, end);
    doc.append(kvp("$cond", arr.view()));
}

// Writes the three members of one "$cond": test, result and otherwise. The otherwise of each pair
// but the last is the "$cond" of the next pair, so two WHENs give [t1, r1, {$cond: [t2, r2,
// else]}]. The when and then iterators advance together, and end stops both.
bsoncxx::builder::basic::array stage::build_case_array(const query::expr& parent,
                                                       optional<query::expr::const_iterator> operand,
                                                       optional<query::expr::const_iterator> else_result,
                                                       query::expr::const_iterator when,
                                                       query::expr::const_iterator then,
                                                       query::expr::const_iterator end) {
    QL_CHECK(then != end, "CASE without a WHEN/THEN pair");
    bsoncxx::builder::basic::array arr;
    const auto valued = [](query::expr::const_iterator it) { return (*it)->is_constant() && !(*it)->is_null(); };
    if (operand && (valued(*operand) || valued(when))) {
        // "$eq" with a value other than NULL is false for a NULL or missing operand.
        const query::expr::exprs compared = {**operand, *when};
        // The pair is copied into its own list because a range is expected here, and the operand
        // is not next to the second or later WHEN.
        const bool numbers = compares_numbers(compared.begin(), compared.end());
        arr.append([&](sub_document doc) {
            doc.append(kvp("$eq", [&](sub_array operands) {
                for (const auto it : {*operand, when}) {
                    if (numbers) {
                        append_number(operands, it);
                    } else {
                        append_arg(operands, it);
                    }
                }
            }));
        });
    } else if (operand) {
        // CASE x WHEN v: the branch of x = v, taken only where that is TRUE (not for NULL = NULL).
        const query::expr::exprs equal = {
            std::make_shared<query::expr>(parent, query::expr::type::FUNC_EQ, query::expr::exprs{**operand, *when})};
        equal.front()->as_type(bsoncxx::type::k_bool);
        append_condition(arr, equal.begin());
    } else if ((*when)->is_field()) {
        // A bare column gets the explicit truth test, which also refuses a text column.
        append_truth(arr, when);
    } else if (!(*when)->is_constant() && (*when)->get_result_type() == bsoncxx::type::k_bool &&
               !_projected.exists(**when)) {
        append_condition(arr, when);
    } else {
        // What is left, such as a constant or a projected value, relies on "$cond" itself, which
        // takes null, missing, 0 and false as not true.
        check_truth_operand(**when);
        append_arg(arr, when);
    }
    append_value(arr, then, parent);
    if (then + 1 == end) {
        if (else_result) {
            append_value(arr, *else_result, parent);
        } else {
            // A CASE with no ELSE gives NULL when no WHEN holds, and "$cond" in array form needs
            // its third member.
            arr.append(bsoncxx::types::b_null{});
        }
    } else {
        const auto rest = build_case_array(parent, operand, else_result, when + 1, then + 1, end);
        arr.append([&](sub_document doc) { doc.append(kvp("$cond", rest.view())); });
    }
    return arr;
}

void stage::build_coalesce(sub_document doc, const query::expr& e) {
    QL_CHECK(e.arg_count() != 0, func_name(e) + " with no arguments");
    doc.append(kvp("$ifNull", [&](sub_array arr) { build_coalesce_inner(arr, e, e.args_begin()); }));
}

// Nests the arguments in twos: COALESCE(a, b, c) becomes {$ifNull: [a, {$ifNull: [b, c]}]}. It
// reads begin without a test, so the caller must have ruled out an empty list.
void stage::build_coalesce_inner(sub_array arr, const query::expr& e, query::expr::const_iterator begin) {
    append_value(arr, begin, e);
    const auto next = begin + 1;
    if (next == e.args_end()) {
        // Reached only when the whole call has a single argument, because the recursion ends while
        // two are left; the null fills the second place.
        arr.append(bsoncxx::types::b_null{});
    } else if (next + 1 == e.args_end()) {
        append_value(arr, next, e);
    } else {
        arr.append([&](sub_document doc) {
            doc.append(kvp("$ifNull", [&](sub_array inner) { build_coalesce_inner(inner, e, next); }));
        });
    }
}

}  // namespace tarnelsql::stage

/*
 * Decides from the query model alone, before a row is read, whether a node might convert text to a
 * number or date with a warning. One half is a test of a single node, which looks only at its
 * direct operands; the other is a walk that applies a caller's test to a whole tree and stops at
 * the first match. Passing the first to the second covers a statement at every depth.
 */
#include "query/strict_readings.h"

#include <algorithm>
#include <string>

#include "mysql/temporal.h"
#include "query/expr.h"
#include "query/expr_kinds.h"
#include "query/tree.h"

namespace tarnelsql::query {

namespace {

// Empty for a non-constant and for a constant that is not text, so the callers count a numeric
// constant as harmless. The text is copied because `value` ends with this call.
optional<std::string> text_constant(const expr& a) {
    const auto value = a.is_constant() ? a.bson() : std::nullopt;
    if (!value || value->type() != bsoncxx::type::k_utf8) return {};
    return std::string(value->get_utf8().value);
}

bool may_warn_as_number(const expr& a) {
    if (a.is_constant()) {
        const auto text = text_constant(a);
        return text && !read_number(*text);
    }
    // The text of a column or computed value differs by row, so it counts even if every stored
    // value would convert.
    return a.text_valued();
}

bool may_warn_as_date(const expr& a) {
    if (a.is_constant()) {
        const auto text = text_constant(a);
        return text && !mysql::read_datetime(*text);
    }
    return a.text_valued();
}

bool any_arg(const expr& e, bool (*test)(const expr&)) {
    return std::any_of(e.args_begin(), e.args_end(), [test](const expr::const_pointer& a) { return test(*a); });
}

// Of values compared with each other, MySQL reads a text as a number where one is a
// number, as a date where one is a date.
bool compares_text_as_number_or_date(const expr& e) {
    // A NULL literal does not make the comparison numeric. With a text column `name`, `name = 5`
    // sets `number` and `name` may warn, so the answer is true; `name = 'x'` sets neither flag.
    const bool number = any_arg(e, [](const expr& a) { return !a.is_null() && is_number_or_truth(a); });
    const bool date = any_arg(e, [](const expr& a) { return a.date_valued(); });
    return (number && any_arg(e, may_warn_as_number)) || (date && any_arg(e, may_warn_as_date));
}

}  // namespace

bool reads_text_as_number_or_date(const expr& e) {
    const kind_traits& k = traits(e.get_type());
    // Also guards the `e.arg(0)` of the cast test below.
    if (e.arg_count() == 0) return false;
    switch (k.reads) {
        case operand_reading::numbers: return any_arg(e, may_warn_as_number);
        case operand_reading::compared: return compares_text_as_number_or_date(e);
        default: break;
    }
    // CAST AS SIGNED or DECIMAL; a date cast reads its operand as a date part does.
    return k.group == kind_group::cast && k.date_operands == 0 && is_number_type(k.type) &&
           may_warn_as_number(*e.arg(0));
}

namespace {

// Recurses together with the tree overload: a subquery goes there, and that one returns here for
// each expression.
bool any_node(const expr& e, const std::function<bool(const expr&)>& test) {
    if (test(e)) return true;
    if (e.subselect() && any_node(*e.subselect(), test)) return true;
    if (e.top_level_window()) {
        // The window's own keys, which are no arguments.
        const auto& window = e.get_window_spec();
        for (const auto& key : window._key_list)
            if (key.expression && any_node(*key.expression, test)) return true;
        for (const auto& order : window._order_list)
            if (order.first && any_node(*order.first, test)) return true;
    }
    return std::any_of(e.args_begin(), e.args_end(),
                       [&test](const expr::const_pointer& a) { return any_node(*a, test); });
}

}  // namespace

bool any_node(const tree& t, const std::function<bool(const expr&)>& test) {
    // An entry without an expression matches nothing, so one helper serves all the lists below.
    const auto in = [&test](const expr::const_pointer& e) { return e && any_node(*e, test); };
    if (std::any_of(t._trees.begin(), t._trees.end(), [&test](const tree& m) { return any_node(m, test); }))
        return true;
    if (std::any_of(t._select_list.begin(), t._select_list.end(), [&](const auto& i) { return in(i.expression); }))
        return true;
    if (std::any_of(t._filters.begin(), t._filters.end(), [&](const filter& f) { return in(f.expression()); }))
        return true;
    if (std::any_of(t._group_key_list.begin(), t._group_key_list.end(),
                    [&](const group_key& g) { return in(g.expression); }))
        return true;
    if (std::any_of(t._order_list.begin(), t._order_list.end(), [&](const auto& o) { return in(o.first); }))
        return true;
    return t._subquery_from && any_node(*t._subquery_from, test);
}

}  // namespace tarnelsql::query

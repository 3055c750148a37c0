// Conditions kept only where SQL's three-valued logic gives true: a missing LEFT JOINed
// column, and a null or missing column read in aggregation form, is NULL, never a value
// the backend orders below every other.
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "exception.h"
#include "projected.h"
#include "query/expr_kinds.h"
#include "stage/picker.h"
#include "stage/stage.h"

namespace tarnelsql::stage {

namespace {

using bsoncxx::builder::basic::kvp;
using type = query::expr::type;
// LEFT JOINed columns by identity key.
using columns = std::map<std::string, query::expr::const_pointer>;

bool is_connective(const query::expr& e) {
    const query::kind_group group = query::traits(e.get_type()).group;
    return group == query::kind_group::connective || group == query::kind_group::negation;
}

// Whether a NULL argument makes the node NULL; of an aggregate the table tells the group's
// answer instead, which is no answer per row.
bool null_in_null_out(const query::expr& e) {
    const query::kind_traits& k = query::traits(e.get_type());
    if (!k.null_strict || k.group == query::kind_group::aggregate) return false;
    if (k.type != bsoncxx::type::k_bool) return true;
    // Of a condition: IS NULL and IS NOT NULL reach us as a comparison with NULL.
    const auto is_null = [](const query::expr::const_pointer& a) { return a->is_null(); };
    return !e.null_safe() && std::none_of(e.args_begin(), e.args_end(), is_null);
}

// An aggregate that is NULL for a group whose every value is NULL.
bool is_nullable_aggregate(const query::expr& e) {
    const query::kind_traits& k = query::traits(e.get_type());
    return k.group == query::kind_group::aggregate && k.null_strict;
}

// The LEFT JOINed columns whose NULL makes `e` NULL; `reader` is the node that reads `e`.
void add_strict(const query::expr::const_pointer& e, const absent_columns& outer, columns& out,
                const query::expr* reader = nullptr) {
    if (is_nullable_aggregate(*e) || query::makes_null(*e, reader)) {
        if (outer.columns.count(e->key())) out.emplace(e->key(), e);
        return;
    }
    if (e->is_field()) {
        if (outer.tables.count(e->get_collection().alias) || outer.columns.count(e->key())) out.emplace(e->key(), e);
        return;
    }
    // A value an earlier stage computed, read from its field.
    if (outer.columns.count(e->key())) {
        out.emplace(e->key(), e);
        return;
    }
    // x IN (a, b) is NULL for a NULL x; a NULL member leaves it true where another is equal.
    // x IN (subquery) likewise: NULL, or false when the subquery has no row.
    const bool list = e->get_type() == type::FUNC_IN || e->get_type() == type::FUNC_NIN;
    if (list || (e->get_type() == type::SUBSELECT && e->arg_count() > 0)) {
        add_strict(e->arg(0), outer, out, e.get());
        return;
    }
    if (!null_in_null_out(*e)) return;
    for (auto arg = e->args_begin(); arg != e->args_end(); ++arg) add_strict(*arg, outer, out, e.get());
}

// The identity keys of every column, nullable aggregate and value computed by an earlier stage
// that `e` reads. Such a value is read from its own field: the columns it was computed from
// may be gone.
void add_columns(const query::expr::const_pointer& e, const projected& computed, std::set<std::string>& out,
                 const query::expr* reader = nullptr) {
    if (e->is_field() || is_nullable_aggregate(*e)) {
        out.insert(e->key());
        return;
    }
    // Read from the field an earlier stage wrote, which may hold NULL (COUNT and the backend's
    // SUM never do).
    if (!e->is_constant() && computed.exists(*e)) {
        if (query::traits(e->get_type()).group != query::kind_group::aggregate) out.insert(e->key());
        return;
    }
    if (query::makes_null(*e, reader)) out.insert(e->key());
    for (auto arg = e->args_begin(); arg != e->args_end(); ++arg) add_columns(*arg, computed, out, e.get());
}

// BETWEEN and NOT BETWEEN with a bound read from a column spelled out as the two comparisons
// they are written as: x NOT BETWEEN a AND b is true where x < a, whatever b is.
query::expr::const_pointer spelled_out(const query::expr::const_pointer& e) {
    const bool between = e->get_type() == type::FUNC_BETWEEN || e->get_type() == type::FUNC_NOT_BETWEEN;
    if (between && e->arg_count() == 3 && !(e->arg(1)->is_constant() && e->arg(2)->is_constant())) {
        const bool negate = e->get_type() == type::FUNC_NOT_BETWEEN;
        const auto tested = e->arg(0);
        const auto lower = std::make_shared<query::expr>(*e, negate ? type::FUNC_LT : type::FUNC_GE,
                                                         query::expr::exprs{tested, e->arg(1)});
        const auto upper = std::make_shared<query::expr>(*e, negate ? type::FUNC_GT : type::FUNC_LE,
                                                         query::expr::exprs{tested, e->arg(2)});
        return std::make_shared<query::expr>(*e, negate ? type::COND_OR : type::COND_AND,
                                             query::expr::exprs{lower, upper});
    }
    if (!is_connective(*e)) return e;
    query::expr::exprs members;
    bool changed = false;
    for (auto arg = e->args_begin(); arg != e->args_end(); ++arg) {
        members.push_back(spelled_out(*arg));
        changed = changed || members.back() != *arg;
    }
    return changed ? std::make_shared<query::expr>(*e, e->get_type(), members) : e;
}

columns without(const columns& all, const columns& known) {
    columns rest;
    for (const auto& entry : all) {
        if (!known.count(entry.first)) rest.insert(entry);
    }
    return rest;
}

// The columns whose absence keeps `e` from being `truth` (true or false): a test of their
// presence beside `e` changes no answer.
columns hoisted(const query::expr::const_pointer& e, bool truth, const absent_columns& outer) {
    columns out;
    // NULL NOT IN (subquery) is true when the subquery has no row: its own test decides.
    if (e->get_type() == type::SUBSELECT && !truth) return out;
    if (!is_connective(*e)) {
        add_strict(e, outer, out);
        return out;
    }
    if (e->get_type() == type::FUNC_NOT) return hoisted(e->arg(0), !truth, outer);
    // Every member of the conjunction must hold: any member's columns; of a disjunction,
    // only the columns that every member needs.
    const bool all = (e->get_type() == type::COND_AND) == truth;
    bool first = true;
    for (auto arg = e->args_begin(); arg != e->args_end(); ++arg) {
        columns member = hoisted(*arg, truth, outer);
        if (all || first) {
            out.insert(member.begin(), member.end());
        } else {
            for (auto it = out.begin(); it != out.end();) it = member.count(it->first) ? std::next(it) : out.erase(it);
        }
        first = false;
    }
    return out;
}

// Whether a member of `e` reads a LEFT JOINed column that may be missing beyond `known`, or
// is an IN subquery, which is NULL also where a value of the subquery is.
bool reads_absent(const query::expr::const_pointer& e, const columns& known, const absent_columns& outer) {
    if (e->get_type() == type::SUBSELECT) return true;
    if (is_connective(*e)) {
        return std::any_of(e->args_begin(), e->args_end(),
                           [&](const query::expr::const_pointer& a) { return reads_absent(a, known, outer); });
    }
    columns strict;
    add_strict(e, outer, strict);
    return !without(strict, known).empty();
}

}  // namespace

bool stage::inside_expression() const { return _build_expr_level > 0 && _projection_expr; }

void stage::append_present(sub_array arr, const outer_columns& present) {
    for (const auto& entry : present) {
        const auto greater = [&](sub_document gt) {
            gt.append(kvp("$gt", [&](sub_array operands) {
                // A computed value is written in aggregation form, as the operand it is.
                const bool was_projection = _projection_expr;
                _projection_expr = true;
                ++_build_expr_level;
                append_operand(operands, *entry.second);
                --_build_expr_level;
                _projection_expr = was_projection;
                operands.append(bsoncxx::types::b_null{});
            }));
        };
        if (inside_expression()) {
            arr.append(greater);
        } else {
            arr.append([&](sub_document one) { one.append(kvp("$expr", greater)); });
        }
    }
}

void stage::append_condition(sub_array arr, query::expr::const_iterator condition) {
    const auto e = spelled_out(*condition);
    absent_columns outer;
    add_columns(e, _projected, outer.columns);
    arr.append([&](sub_document doc) { append_truth_of(doc, e, true, {}, outer); });
}

void stage::append_as_is(sub_document doc, const query::expr::const_pointer& e, bool truth) {
    check_truth_operand(*e);
    const auto write = [&](sub_document one) {
        if (!inside_expression() || e->is_field() || e->is_constant() || _projected.exists(*e)) {
            append_and(one, {e});
        } else {
            build_expr(one, *e);
        }
    };
    if (truth) return write(doc);
    if (inside_expression()) {
        doc.append(kvp("$not", [&](sub_array arr) { arr.append(write); }));
    } else {
        doc.append(kvp("$nor", [&](sub_array arr) { arr.append(write); }));
    }
}

void stage::append_truth_of(sub_document doc, const query::expr::const_pointer& e, bool truth,
                            const outer_columns& known, const absent_columns& outer) {
    if (e->get_type() == type::SUBSELECT) return append_subselect_truth(doc, *e, truth);
    // Every column that could make it NULL is present: false is the negation.
    if (!reads_absent(e, known, outer)) {
        const outer_columns saved = std::exchange(_present, known);
        _present.insert(saved.begin(), saved.end());
        append_as_is(doc, e, truth);
        _present = saved;
        return;
    }
    if (e->get_type() == type::FUNC_NOT) return append_truth_of(doc, e->arg(0), !truth, known, outer);
    const columns present = without(hoisted(e, truth, outer), known);
    columns inside = known;
    inside.insert(present.begin(), present.end());
    // Of a connective: each member by the same rule, under the columns known present here.
    const bool conjunction = (e->get_type() == type::COND_AND) == truth;
    const auto members = [&](sub_array arr) {
        for (auto arg = e->args_begin(); arg != e->args_end(); ++arg) {
            arr.append([&](sub_document one) { append_truth_of(one, *arg, truth, inside, outer); });
        }
    };
    if (present.empty()) {
        doc.append(kvp(conjunction ? "$and" : "$or", members));
        return;
    }
    doc.append(kvp("$and", [&](sub_array arr) {
        if (!is_connective(*e)) {
            arr.append([&](sub_document one) { append_truth_of(one, e, truth, inside, outer); });
        } else if (conjunction) {
            members(arr);
        } else {
            arr.append([&](sub_document one) { one.append(kvp("$or", members)); });
        }
        append_present(arr, present);
    }));
}

void stage::append_and_present(sub_document doc, const query::expr::exprs& written, bool after_join) {
    if (written.empty()) return;
    query::expr::exprs conditions;
    conditions.reserve(written.size());
    for (const auto& c : written) conditions.push_back(spelled_out(c));
    absent_columns outer{after_join ? _picker.get_all_outer() : table_aliases{}, {}};
    // In aggregation form the backend orders null and missing below every value, so a
    // comparison would be true for them: each column such a condition reads may be absent.
    for (const auto& c : conditions) {
        if (!c->is_query_operator(_projected)) add_columns(c, _projected, outer.columns);
    }
    // Nothing may be absent: the conditions as they are.
    if (outer.tables.empty() && outer.columns.empty()) return append_and(doc, conditions);
    columns present;
    for (const auto& c : conditions) {
        const columns strict = hoisted(c, true, outer);
        present.insert(strict.begin(), strict.end());
    }
    const bool local = std::any_of(conditions.begin(), conditions.end(), [&](const query::expr::const_pointer& c) {
        return reads_absent(c, present, outer);
    });
    if (!local && present.empty()) return append_and(doc, conditions);
    const auto truths = [&](sub_document one) {
        if (!local) {
            // Written beside the presence tests: no column they test is NULL there.
            const outer_columns saved = _present;
            _present.insert(present.begin(), present.end());
            append_and(one, conditions);
            _present = saved;
            return;
        }
        if (conditions.size() == 1) return append_truth_of(one, conditions.front(), true, present, outer);
        one.append(kvp("$and", [&](sub_array each) {
            for (const auto& c : conditions) {
                each.append([&](sub_document member) { append_truth_of(member, c, true, present, outer); });
            }
        }));
    };
    if (present.empty()) return truths(doc);
    doc.append(kvp("$and", [&](sub_array all) {
        all.append(truths);
        append_present(all, present);
    }));
}

}  // namespace tarnelsql::stage

namespace tarnelsql::stage {

bool stage::may_be_unknown(const query::expr& e) const {
    const auto condition = spelled_out(e.shared_from_this());
    absent_columns outer;
    add_columns(condition, _projected, outer.columns);
    return reads_absent(condition, _present, outer);
}

void stage::write_condition_value(sub_document doc, const query::expr& e, const bsoncxx::types::value& yes,
                                  const bsoncxx::types::value& no) {
    const auto condition = spelled_out(e.shared_from_this());
    absent_columns outer;
    add_columns(condition, _projected, outer.columns);
    const columns when_true = without(hoisted(condition, true, outer), _present);
    const columns when_false = without(hoisted(condition, false, outer), _present);
    columns known = _present;
    known.insert(when_true.begin(), when_true.end());
    const bool same_columns = std::equal(when_true.begin(), when_true.end(), when_false.begin(), when_false.end(),
                                         [](const auto& a, const auto& b) { return a.first == b.first; });
    const bool two_valued = yes.type() == bsoncxx::type::k_bool;
    if (same_columns && !reads_absent(condition, known, outer)) {
        // NULL exactly where one of these columns is: the backend's operator once they are present.
        doc.append(kvp("$cond", [&](sub_array cond) {
            cond.append([&](sub_document test) {
                if (when_true.size() == 1) return write_null_test(test, *when_true.begin()->second, true);
                test.append(kvp("$or", [&](sub_array any) {
                    for (const auto& entry : when_true) {
                        any.append([&](sub_document one) { write_null_test(one, *entry.second, true); });
                    }
                }));
            });
            cond.append(bsoncxx::types::b_null{});
            const outer_columns saved = std::exchange(_present, known);
            cond.append([&](sub_document value) {
                if (two_valued) return build_by_kind(value, *condition);
                value.append(kvp("$cond", [&](sub_array choice) {
                    choice.append([&](sub_document plain) { build_by_kind(plain, *condition); });
                    choice.append(yes, no);
                }));
            });
            _present = saved;
        }));
        return;
    }
    // AND and OR over other columns: TRUE, FALSE, and NULL where neither holds.
    doc.append(kvp("$cond", [&](sub_array cond) {
        cond.append([&](sub_document test) { append_truth_of(test, condition, true, _present, outer); });
        cond.append(yes);
        cond.append([&](sub_document otherwise) {
            otherwise.append(kvp("$cond", [&](sub_array rest) {
                rest.append([&](sub_document test) { append_truth_of(test, condition, false, _present, outer); });
                rest.append(no);
                rest.append(bsoncxx::types::b_null{});
            }));
        });
    }));
}

}  // namespace tarnelsql::stage

// The stage picker's single pass over a query tree: DISTINCT, grouping on the fact
// collection, window functions, atoms and filters.
#include "stage/picker.h"

#include "query/tree.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <utility>

namespace tarnelsql::stage {

picker::picker(const query::tree& tree, bool group_first) {
    _group_key_list = tree._group_key_list;
    // Most atoms are recorded for one or two steps.
    _stage_to_expr.reserve(2 * tree._atoms.size());
    _from_order.reserve(tree._dimensions.size());
    for (const auto& d : tree._dimensions) _from_order.push_back(d.alias);

    if (tree._distinct) {
        // One plain column, no GROUP BY and no aggregate: DISTINCT is a group key.
        const bool as_key = tree._select_list.size() == 1 && _group_key_list.empty() &&
                            tree._select_list.front().expression->is_field() && !tree._atoms_has_agg;
        if (as_key) {
            const auto& e = tree._select_list.front().expression;
            _group_key_list.push_back(query::group_key{e, e->is_fact_only()});
        } else {
            use_distinct_stage = true;
        }
    }

    for (const auto& f : tree._filters) {
        if (f.outer()) _left_joined.insert(f.join_collection().alias);
    }
    is_group_fact_exist = _is_group_fact_exist_helper(tree, group_first);

    collect_window_functions(tree);
    _contains_window = !_window_list.empty();

    for (const auto& [name, atom] : tree._atoms) place_atom(tree, atom);

    filter_list dim_filters;
    filter_list selectors;
    aliases seen_collections{tree.fact().alias};
    for (const auto& f : tree._filters) place_filter(tree, f, dim_filters, selectors, seen_collections);

    // The join graph below the fact, level by level, then the selectors.
    const query::collection fact = tree.fact();
    const joined_t first_level = _join_joined[fact.alias];
    for (const auto& dim : first_level) _construct_dims(dim, dim_filters, seen_collections);
    place_selectors(selectors);
    // A stable insertion sort by binary search: the list is short, and it needs no buffer.
    const auto before = [](const step_expression& a, const step_expression& b) { return a.first < b.first; };
    for (auto it = _stage_to_expr.begin(); it != _stage_to_expr.end(); ++it) {
        std::rotate(std::upper_bound(_stage_to_expr.begin(), it, *it, before), it, std::next(it));
    }

    log_assignment();
}

bool picker::_is_group_fact_exist_helper(const query::tree& tree, bool group_first) const {
    // Aggregates without GROUP BY are grouped after the join, even without dimensions.
    if (_group_key_list.empty()) return false;
    if (tree._dimensions.empty()) return true;
    for (const auto& key : _group_key_list) {
        if (!key.is_fact_only) return false;
    }
    for (const auto& [name, atom] : tree._atoms) {
        if (atom.expression->is_type_agg() && !atom.expression->is_fact_only()) return false;
    }
    // A row condition tested after the join would see one row of each group only.
    for (const auto& f : tree._filters) {
        if (!f.tests_groups() && tests_joined_rows(f)) return false;
    }
    if (closes_join_cycle(tree)) return false;
    if (!join_keys_grouped(tree)) return false;
    return group_first;
}

bool picker::join_keys_grouped(const query::tree& tree) const {
    std::set<std::string> keys;
    for (const auto& key : _group_key_list) keys.insert(key.expression->key());
    for (const auto& f : tree._filters) {
        if (!f.is_join()) continue;
        for (const auto& field : f.expression()->get_fields()) {
            if (field->is_fact_only() && !keys.count(field->key())) return false;
        }
    }
    return true;
}

bool picker::closes_join_cycle(const query::tree& tree) {
    // Union-find over the tables the join conditions connect; conditions between one pair
    // of tables are one join level.
    std::map<std::string, std::string> parent;
    const auto root = [&parent](std::string a) {
        while (parent.count(a) && parent[a] != a) a = parent[a];
        return a;
    };
    std::set<std::pair<std::string, std::string>> pairs;
    for (const auto& f : tree._filters) {
        if (!f.is_join() || f.has_agg()) continue;
        const query::collections tables = f.get_collections();
        if (tables.size() != 2) continue;
        std::string a = tables.begin()->alias;
        std::string b = std::next(tables.begin())->alias;
        if (b < a) std::swap(a, b);
        if (!pairs.insert({a, b}).second) continue;
        const std::string ra = root(a);
        const std::string rb = root(b);
        if (ra == rb) return true;
        parent[ra] = rb;
    }
    return false;
}

void picker::collect_window_functions(const query::tree& tree) {
    for (const auto& item : tree._select_list) {
        if (!item.expression->is_window()) continue;
        const query::expr::const_pointer window = item.expression->get_contained_window();
        _window_functions.insert(window->key());
        if (window->arg_count() > 0) _window_functions.insert(window->arg(0)->key());
        if (item.expression->top_level_window()) {
            _window_list.push_back(item);
            continue;
        }
        _project_override = true;
        _window_list.emplace_back(item.expression->get_name(), item.expression->get_contained_window(), false);
    }
}

void picker::place_atom(const query::tree& tree, const query::atom& atom) {
    using clause = query::expr::clause;
    const auto& e = atom.expression;
    const bool group_fact = e->is_fact_only() && is_group_fact_exist;
    if (atom.clauses.test(clause::SELECT)) {
        if (e->is_type_agg()) {
            insert(_contains_window ? step::window : step::project, e);
        } else {
            process_select_list(tree, e, true, group_fact);
        }
    }
    if (atom.clauses.test(clause::JOIN)) insert(step::join, e);
    if (atom.clauses.test(clause::WHERE)) insert(step::match_fact_where, e);
    if (atom.clauses.test(clause::GROUP)) insert(group_fact ? step::group_fact : step::group_mix, e);
    if (atom.clauses.test(clause::HAVING)) insert(is_group_fact_exist ? step::match_fact_having : step::match_mix, e);
    if (atom.clauses.test(clause::ORDER)) insert(step::sort, e);
    // An aggregate named only in HAVING or ORDER BY and grouped after the join: the join
    // passes on the fields it reads.
    const bool grouped_after_join = !tree._dimensions.empty() && !is_group_fact_exist;
    if (e->is_type_agg() && grouped_after_join && !_window_functions.count(e->key()) &&
        (atom.clauses.test(clause::HAVING) || atom.clauses.test(clause::ORDER))) {
        for (const auto& field : e->get_fields()) insert(step::group_mix, field);
    }
    if (atom.clauses.test(clause::WINDOW)) insert(step::window, e);
}

void picker::process_select_list(const query::tree& tree, const query::expr::const_pointer& expr, bool exclude_agg,
                                 bool group_fact) {
    const step default_step = _contains_window ? step::window : step::project;
    bool group = false;
    for (const auto& item : tree._select_list) {
        const auto& e = item.expression;
        if (e->key() == expr->key() || e->contains(expr, exclude_agg)) {
            insert(default_step, expr);
            // An item that computes with a window function (b + MIN(a) OVER ()) reads its
            // other values after the window stage: the stage carries them.
            if (_contains_window && e->is_window() && !e->top_level_window()) insert(step::project, expr);
            break;
        }
        // The field occurs in this item only inside an aggregate.
        if (e->contains(expr, !exclude_agg)) group = true;
    }
    if (group) insert(_contains_window ? default_step : group_fact ? step::group_fact : step::group_mix, expr);
}

void picker::place_filter(const query::tree& tree, const query::filter& filter, filter_list& dim_filters,
                          filter_list& selectors, aliases& seen_collections) {
    const query::collection& fact = tree.fact();
    if (filter.is_join() && filter.decided()) {
        // A LEFT JOIN's ON decided false: the joined table's rows never match.
        insert_filter(step::join_selector, filter.join_collection(), filter);
        return;
    }
    if (where_on_left_joined(filter)) {
        // It must drop the rows the join keeps without a match: tested after the join.
        insert_filter(step::join_having, filter);
        return;
    }
    if (filter.is_join()) {
        if (!filter.involves(fact)) {
            dim_filters.push_back(filter);
            return;
        }
        const query::collection& dim = filter.other(fact);
        add_joined(fact.alias, dim);
        seen_collections.insert(dim.alias);
        if (filter.outer()) {
            _join_outer[fact.alias].insert(dim.alias);
            _all_outer.insert(dim.alias);
        }
        insert_filter(step::join, fact, filter);
        return;
    }
    // A bare column or constant has no sides to test; it is matched like a fact condition.
    if (!filter.tests_groups() && filter.expression()->arg_count() > 0) {
        for (const auto& d : tree._dimensions) {
            if (filter.only_on(d)) {
                selectors.push_back(filter);
                return;
            }
        }
    }
    const bool on_groups = filter.tests_groups();
    step sstep;
    if (filter.fact() && !on_groups) {
        sstep = step::early_match;
        for (const auto& field : filter.expression()->get_fields()) {
            if (tree.needs_unwind(field)) {
                sstep = step::match_fact_where;
                break;
            }
        }
    } else if (filter.fact() && on_groups && is_group_fact_exist) {
        sstep = step::match_fact_having;
    } else {
        sstep = step::match_mix;
    }
    insert_filter(sstep, filter);
}

bool picker::where_on_left_joined(const query::filter& filter) const {
    // A join condition written in WHERE has no ON table of its own.
    if (_left_joined.empty() || !filter.is_join() || filter.outer() || !filter.join_collection().empty()) return false;
    for (const auto& c : filter.get_collections()) {
        if (_left_joined.count(c.alias)) return true;
    }
    return false;
}

bool picker::tests_joined_rows(const query::filter& filter) const {
    if (where_on_left_joined(filter)) return true;
    // A condition on two or more tables that is not a join condition.
    return !filter.is_join() && filter.get_collections().size() > 1;
}

}  // namespace tarnelsql::stage

#pragma once
// The stage picker: for one query tree, the step at which each atom, filter, group key and
// window function is handled, whether grouping runs on the fact collection before the join,
// whether DISTINCT needs the server's distinct stage, and the join graph.
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "query/collection.h"
#include "query/expr.h"
#include "query/filter.h"
#include "query/records.h"
#include "stage/step.h"

namespace tarnelsql::query {
class tree;
}

namespace tarnelsql::stage {

class picker {
public:
    // What a stage must pass on to later steps; one element per identity key, in the order
    // of query::expr::cmp_expr (canonical name, then identity key).
    using project_expressions = std::vector<query::expr::const_pointer>;
    // The dimensions joined to one fact side, in the FROM order of the tree.
    using joined_t = std::vector<query::collection>;
    using aliases = std::set<std::string>;
    using group_keys = std::vector<query::group_key>;

    picker(const query::tree& tree, bool group_first);

    project_expressions get_project_expressions(step sstep) const;
    // Empty when every window function is a whole select item; else the tree's list.
    const query::select_list_t& get_select_list(const query::tree& tree) const;
    const query::select_list_t& get_window_functions() const { return _window_list; }
    const group_keys& get_group_keys(step sstep) const;
    // Filters of a step other than join and join_selector, in the order recorded.
    query::filters get_filters(step sstep) const;
    // Filters of join or join_selector for one fact side.
    query::filters get_filters(step sstep, const query::collection& local_fact) const;
    // Calls `visit` with each filter of join or join_selector for one fact side, in the
    // order recorded, without copying them.
    template <typename F>
    void for_each_filter(step sstep, const query::collection& local_fact, F&& visit) const {
        check_join_step(sstep);
        const auto range = _stage_collection_to_filter.equal_range({sstep, local_fact.alias});
        for (auto it = range.first; it != range.second; ++it) visit(it->second);
    }
    // The same for a step other than join and join_selector.
    template <typename F>
    void for_each_filter(step sstep, F&& visit) const {
        check_other_step(sstep);
        const auto range = _stage_to_filter.equal_range(sstep);
        for (auto it = range.first; it != range.second; ++it) visit(it->second);
    }
    // The picker's own list: it stays as it is while the picker is not changed.
    const joined_t& get_joined(const query::collection& local_fact) const;
    const aliases& get_outer(const query::collection& local_fact) const;
    const aliases& get_all_outer() const { return _all_outer; }
    bool should_project_expression(step sstep, step current_step, const query::expr::const_pointer& expr) const;
    // The conditions the match stage of `current_step` still has to match; filled on the
    // first call, then the same list, which callers may shorten.
    query::expr::exprs& get_to_match(step current_step);
    bool get_contains_window() const { return _contains_window; }
    void set_project_override() { _project_override = true; }

    // The assignment as the debug log shows it: "Stage picker:", "Filter sorter:" and
    // "Join Filter:" blocks, one line each.
    std::vector<std::string> dump() const;

    // Queries for tests and the debug dump.
    std::vector<query::expr::const_pointer> get_expressions(step sstep) const;

    bool is_group_fact_exist = false;
    bool use_distinct_stage = false;

private:
    // Join filters are kept per fact side: asking for them without one, or for another
    // step's with one, is a caller's mistake.
    static void check_join_step(step sstep);
    static void check_other_step(step sstep);
    void collect_window_functions(const query::tree& tree);
    void process_select_list(const query::tree& tree, const query::expr::const_pointer& expr, bool exclude_agg,
                             bool group_fact);
    void insert_filter(step sstep, const query::filter& filter);
    void insert_filter(step sstep, const query::collection& local_fact, const query::filter& filter);
    void insert(step sstep, const query::expr::const_pointer& expr);
    void insert_fields(step sstep, const query::expr::const_pointer& expr);
    bool _is_group_fact_exist_helper(const query::tree& tree, bool group_first) const;
    // A WHERE condition between tables that reads a LEFT JOINed table.
    bool where_on_left_joined(const query::filter& filter) const;
    // The condition is tested on the joined rows, after the join.
    bool tests_joined_rows(const query::filter& filter) const;
    // Join conditions that connect tables already connected (st.city = c.city beside
    // s.store_id = st.id and s.customer_id = c.id) filter the joined rows.
    static bool closes_join_cycle(const query::tree& tree);
    // Every fact column a join condition reads is a group key: a group joins as its rows
    // would, since they share that column's value.
    bool join_keys_grouped(const query::tree& tree) const;
    void place_atom(const query::tree& tree, const query::atom& atom);
    // Filters set aside while the picker places them.
    using filter_list = std::vector<query::filter>;
    void place_filter(const query::tree& tree, const query::filter& filter, filter_list& dim_filters,
                      filter_list& selectors, aliases& seen_collections);
    void place_selectors(const filter_list& selectors);
    void _construct_dims(const query::collection& local_fact, const filter_list& filters, aliases& seen_collections);
    // Adds `dim` to the joined list of `side`, keeping FROM order.
    void add_joined(const std::string& side, const query::collection& dim);
    void log_assignment() const;

    group_keys _group_key_list;
    std::map<std::string, joined_t> _join_joined;
    std::map<std::string, aliases> _join_outer;
    aliases _all_outer;
    // The tables joined by a LEFT JOIN, by alias.
    aliases _left_joined;
    // Recorded by the constructor, then ordered by step, each step's in the order recorded.
    using step_expression = std::pair<step, query::expr::const_pointer>;
    std::vector<step_expression> _stage_to_expr;
    std::multimap<step, query::filter> _stage_to_filter;
    std::multimap<std::pair<step, std::string>, query::filter> _stage_collection_to_filter;
    std::map<step, query::expr::exprs> _to_match;
    bool _contains_window = false;
    query::select_list_t _window_list;
    // Identity keys of the window functions and of the functions they apply: only the
    // window stage computes these; any other aggregate is an accumulator of the grouping.
    std::set<std::string> _window_functions;
    bool _project_override = false;
    // The aliases of the tree's dimensions in FROM order.
    std::vector<std::string> _from_order;
};

}  // namespace tarnelsql::stage

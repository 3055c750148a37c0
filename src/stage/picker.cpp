// The stage picker's queries over its assignment.
#include "stage/picker.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "check.h"
#include "log.h"
#include "query/tree.h"
#include "utils/secret_mask.h"

namespace tarnelsql::stage {

// Gathers the entries of steps after `sstep` that should_project_expression lets through. The
// binary search relies on _stage_to_expr being ordered by step, so this must not be called between
// insert() and the ordering.
picker::project_expressions picker::get_project_expressions(step sstep) const {
    // The map is ordered by step: what follows `sstep` is what later steps read. They are
    // sorted as pointers to the map's entries, and the expressions copied once, in order.
    std::vector<const query::expr::const_pointer*> later;
    later.reserve(_stage_to_expr.size());
    const auto after = [](step s, const step_expression& entry) { return s < entry.first; };
    // upper_bound skips the entries of `sstep` itself: with entries for steps A, A, B and `sstep`
    // A, the loop starts at B.
    for (auto it = std::upper_bound(_stage_to_expr.begin(), _stage_to_expr.end(), sstep, after);
         it != _stage_to_expr.end(); ++it) {
        if (should_project_expression(sstep, it->first, it->second)) later.push_back(&it->second);
    }
    // In cmp_expr's order, one of each; of equal expressions the first recorded stays.
    const query::expr::cmp_expr cmp;
    const auto before = [&cmp](const auto* a, const auto* b) { return cmp(*a, *b); };
    std::stable_sort(later.begin(), later.end(), before);
    // After the sort `next` never comes before `kept`, so if `kept` does not come before `next`
    // either, the two are equal.
    const auto same = [&before](const auto* kept, const auto* next) { return !before(kept, next); };
    later.erase(std::unique(later.begin(), later.end(), same), later.end());
    project_expressions result;
    result.reserve(later.size());
    for (const auto* e : later) result.push_back(*e);
    return result;
}

// Returns a reference into `tree` or to a shared empty list, so the tree must outlive the result.
// Calling set_project_override() switches a window query from the empty list to the tree's.
const query::select_list_t& picker::get_select_list(const query::tree& tree) const {
    static const query::select_list_t none;
    if (_contains_window && !_project_override) return none;
    return tree._select_list;
}

// The keys go to one grouping step only: with is_group_fact_exist set, group_fact gets them and
// group_mix gets an empty list; without it, the reverse.
const picker::group_keys& picker::get_group_keys(step sstep) const {
    static const group_keys none;
    if ((sstep == step::group_fact && is_group_fact_exist) || (sstep == step::group_mix && !is_group_fact_exist)) {
        return _group_key_list;
    }
    return none;
}

// A lookup with an absent key yields an empty range, so without this check a step asked of the
// wrong map would look like a step that has no filters.
void picker::check_join_step(step sstep) {
    QL_CHECK(sstep == step::join || sstep == step::join_selector,
             "Use get_filters(stage_t) for stage " + to_string(sstep));
}

void picker::check_other_step(step sstep) {
    QL_CHECK(sstep != step::join && sstep != step::join_selector,
             "Use get_filters(stage_t, collection) for JOIN and JOIN_SELECTOR");
}

query::filters picker::get_filters(step sstep) const {
    query::filters result;
    for_each_filter(sstep, [&result](const query::filter& f) { result.push_back(f); });
    return result;
}

query::filters picker::get_filters(step sstep, const query::collection& local_fact) const {
    query::filters result;
    for_each_filter(sstep, local_fact, [&result](const query::filter& f) { result.push_back(f); });
    return result;
}

// Found by alias alone. A dimension with nothing joined below it has no entry and gets the empty
// list, which is where join::build_inner stops descending.
const picker::joined_t& picker::get_joined(const query::collection& local_fact) const {
    static const joined_t none;
    const auto it = _join_joined.find(local_fact.alias);
    return it == _join_joined.end() ? none : it->second;
}

const picker::aliases& picker::get_outer(const query::collection& local_fact) const {
    static const aliases none;
    const auto it = _join_outer.find(local_fact.alias);
    return it == _join_outer.end() ? none : it->second;
}

bool picker::should_project_expression(step sstep, step, const query::expr::const_pointer& expr) const {
    // The window stage computes its window functions itself, wherever they are read.
    if (_window_functions.count(expr->key())) return false;
    // The grouping on the fact runs before the join, so it cannot pass on anything that reads a
    // dimension.
    if (sstep == step::group_fact) return expr->is_fact_only();
    if (sstep != step::join) return true;
    // An aggregate leaves the join only if the grouping on the fact has already computed it, which
    // takes both that grouping and an aggregate over fact columns alone.
    return !expr->is_type_agg() || (expr->is_fact_only() && is_group_fact_exist);
}

// `current_step` must not be join or join_selector, as for_each_filter checks.
query::expr::exprs& picker::get_to_match(step current_step) {
    const auto found = _to_match.find(current_step);
    // An entry counts as found even when its list is empty, so a list that a caller has emptied is
    // not filled again.
    if (found != _to_match.end()) return found->second;
    // Map nodes do not move, so references returned earlier for other steps survive this
    // insertion.
    auto& list = _to_match[current_step];
    for_each_filter(current_step, [&](const query::filter& f) {
        list.push_back(f.expression());
        LOG(DEBUG) << "MATCH (" << to_string(current_step) << "): " << utils::shown(f.expression()->canonical_name());
    });
    return list;
}

// Scans every entry and keeps duplicates, so unlike get_project_expressions it does not depend on
// the order of the entries.
std::vector<query::expr::const_pointer> picker::get_expressions(step sstep) const {
    std::vector<query::expr::const_pointer> result;
    for (const auto& [s, e] : _stage_to_expr) {
        if (s == sstep) result.push_back(e);
    }
    return result;
}

void picker::insert(step sstep, const query::expr::const_pointer& expr) { _stage_to_expr.emplace_back(sstep, expr); }

void picker::insert_fields(step sstep, const query::expr::const_pointer& expr) {
    for (const auto& field : expr->get_fields()) insert(sstep, field);
}

// The filter's fields are filed under the same step, so that get_project_expressions of an earlier
// step considers the columns this filter will read.
void picker::insert_filter(step sstep, const query::filter& filter) {
    _stage_to_filter.emplace(sstep, filter);
    insert_fields(sstep, filter.expression());
}

// Records the filter only, not its fields. Filters with an equal step and alias keep their
// insertion order in the multimap, which is the order for_each_filter visits them in.
void picker::insert_filter(step sstep, const query::collection& local_fact, const query::filter& filter) {
    _stage_collection_to_filter.emplace(std::make_pair(sstep, local_fact.alias), filter);
}

std::vector<std::string> picker::dump() const {
    std::vector<std::string> lines{"Stage picker:"};
    for (const auto& [s, e] : _stage_to_expr) lines.push_back("  " + to_string(s) + "\t" + e->repr());
    lines.push_back("Filter sorter:");
    for (const auto& [s, f] : _stage_to_filter) lines.push_back("  " + to_string(s) + "\t" + f.expression()->repr());
    lines.push_back("Join Filter:");
    for (const auto& [key, f] : _stage_collection_to_filter) {
        lines.push_back("  " + to_string(key.first) + " " + key.second + "\t" + f.expression()->repr());
    }
    return lines;
}

// The level is tested first because dump() renders every expression and filter as text.
void picker::log_assignment() const {
    if (!log::enabled(el::Level::Debug)) return;
    for (const auto& line : dump()) LOG(DEBUG) << utils::shown(line);
}

}  // namespace tarnelsql::stage

// The join graph: which dimensions hang off which fact side, the outer joins, and where
// the conditions on dimensions are applied.
#include <algorithm>

#include "check.h"
#include "stage/picker.h"

namespace tarnelsql::stage {

void picker::add_joined(const std::string& side, const query::collection& dim) {
    auto& joined = _join_joined[side];
    if (std::find(joined.begin(), joined.end(), dim) != joined.end()) return;
    // FROM order, so that the same statement always prints the same join.
    const auto rank = [this](const query::collection& c) {
        return std::find(_from_order.begin(), _from_order.end(), c.alias) - _from_order.begin();
    };
    const auto dim_rank = rank(dim);
    const auto at =
        std::find_if(joined.begin(), joined.end(), [&](const query::collection& c) { return rank(c) > dim_rank; });
    joined.insert(at, dim);
}

void picker::_construct_dims(const query::collection& local_fact, const filter_list& filters,
                             aliases& seen_collections) {
    filter_list dim_filters;
    joined_t local_dimensions;
    aliases local_seen;
    for (const auto& f : filters) {
        QL_CHECK(f.is_join(), "Encountered non-join filter in _construct_dims");
        if (!f.involves(local_fact)) {
            dim_filters.push_back(f);
            continue;
        }
        const query::collection& dim = f.other(local_fact);
        if (seen_collections.count(dim.alias)) {
            // The condition closes a cycle: checked after every join.
            insert_filter(step::join_having, f);
        } else {
            insert_filter(step::join, local_fact, f);
            add_joined(local_fact.alias, dim);
            if (std::find(local_dimensions.begin(), local_dimensions.end(), dim) == local_dimensions.end()) {
                local_dimensions.push_back(dim);
            }
            local_seen.insert(dim.alias);
        }
        if (f.outer()) {
            _join_outer[local_fact.alias].insert(dim.alias);
            _all_outer.insert(dim.alias);
        }
    }
    seen_collections.insert(local_seen.begin(), local_seen.end());
    // Expanded in FROM order, as the joined list is kept.
    // A copy: the expansion adds to the lists of the levels below.
    const joined_t joined = get_joined(local_fact);
    for (const auto& dim : joined) {
        if (std::find(local_dimensions.begin(), local_dimensions.end(), dim) != local_dimensions.end()) {
            _construct_dims(dim, dim_filters, seen_collections);
        }
    }
}

void picker::place_selectors(const filter_list& selectors) {
    for (const auto& s : selectors) {
        const query::collection& c = s.collection();
        const query::collection* only = nullptr;
        const bool several_tables = !s.expression()->reads_one_table_at_most(only);
        // A condition on the outer side of a join must also see the rows without a match.
        if (_all_outer.count(c.alias) || several_tables) {
            insert_filter(step::join_having, s);
        } else {
            insert_filter(step::join_selector, c, s);
        }
    }
}

}  // namespace tarnelsql::stage

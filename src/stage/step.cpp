/*
 * Two constant tables answer the questions about steps. A map from step to display name serves
 * to_string, and its keys give steps() its list; a bit mask indexed by the enumeration's numbers
 * serves both is_match and is_query.
 */
#include "stage/step.h"

#include <map>

namespace tarnelsql::stage {

namespace {

const std::map<step, std::string> desc = {
    {step::early_match, "early match"},
    {step::unwind, "unwind"},
    {step::match_fact_where, "match fact where"},
    {step::group_fact, "group fact"},
    {step::match_fact_having, "match fact having"},
    {step::join, "join"},
    {step::join_selector, "join selector"},
    {step::join_having, "join having"},
    {step::group_mix, "group mix"},
    {step::match_mix, "match mix"},
    {step::window, "window"},
    {step::sort, "sort"},
    {step::limit_all, "limit all"},
    {step::project, "project"},
    {step::distinct, "distinct"},
    {step::limit_distinct, "limit distinct"},
    {step::out, "out"},
    {step::uunion, "union"},
    {step::none, "none"},
};

// early_match, unwind, match_fact_where, match_fact_having, join_selector, join_having, match_mix
constexpr unsigned match_steps = 0x2D7;

// Bit v of the mask stands for the step numbered v: join_selector is 6 and 0x2D7 has bit 6 set,
// while join is 5 and bit 5 is clear. The range test comes first because shifting by a negative or
// too large count is undefined.
bool in_match_steps(step s) {
    const int v = static_cast<int>(s);
    return v >= 0 && v <= 9 && ((match_steps >> v) & 1u) != 0;
}

}  // namespace

bool is_match(step s) { return in_match_steps(s); }

bool is_query(step s) { return in_match_steps(s); }

std::string to_string(step s) {
    const auto it = desc.find(s);
    return it == desc.end() ? "NOT FOUND" : it->second;
}

// Ascending order comes from std::map sorting its keys, not from the order in which the entries
// are written.
std::deque<step> steps() {
    std::deque<step> all;
    for (const auto& entry : desc) all.push_back(entry.first);
    return all;
}

}  // namespace tarnelsql::stage

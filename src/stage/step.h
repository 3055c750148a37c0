#pragma once
// The nineteen steps of a pipeline, in the order their stages are built.
#include <deque>
#include <string>

namespace tarnelsql::stage {

enum class step : int {
    early_match = 0,
    unwind = 1,
    match_fact_where = 2,
    group_fact = 3,
    match_fact_having = 4,
    join = 5,
    join_selector = 6,
    join_having = 7,
    group_mix = 8,
    match_mix = 9,
    window = 10,
    sort = 11,
    limit_all = 12,
    project = 13,
    distinct = 14,
    limit_distinct = 15,
    out = 16,
    uunion = 17,  // display name "union"
    none = 18,
};

// Steps whose conditions are matched against documents.
bool is_match(step s);
// Steps whose conditions may be written as query operators rather than "$expr".
bool is_query(step s);
// The display name ("early match"); "NOT FOUND" for a value outside the enumeration.
std::string to_string(step s);
// All nineteen steps in ascending order.
std::deque<step> steps();

}  // namespace tarnelsql::stage

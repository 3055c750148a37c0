#pragma once
// What MySQL's strict mode may fail in a statement that writes rows, for some row: a value
// read as another type that does not convert whole. The pipeline cannot fail per row.
#include <functional>

namespace tarnelsql::query {

class expr;
class tree;

// Whether the node `e` itself reads a text column or computed text as a number or a date (a
// comparison with a number or a date, arithmetic, a cast to a number), or a text constant
// that MySQL reads only in part. Date parts and casts are the date reading's own check.
bool reads_text_as_number_or_date(const expr& e);

// Whether any node of any expression of `t` meets `test`: its items, conditions, groups and
// sort keys, at every depth (a window's keys too), and those of its UNION members, derived
// table and subqueries.
bool any_node(const tree& t, const std::function<bool(const expr&)>& test);

}  // namespace tarnelsql::query

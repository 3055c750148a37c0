#pragma once
// Aggregate forms whose accumulator would take only part of what was written (a second
// argument, DISTINCT, SEPARATOR, ORDER BY or LIMIT of GROUP_CONCAT) are refused when the
// statement is read, before any pipeline could change its result.
class Item_sum;

namespace tarnelsql::query {

// Throws not_supported naming the form; returns for every other aggregate.
void check_aggregate_form(Item_sum* item);

}  // namespace tarnelsql::query

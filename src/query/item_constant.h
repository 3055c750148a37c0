#pragma once
// Whether an engine item reads nothing of a row: literals, and operators and functions of
// literals (whether the engine deems a function constant, as it does not RAND(), is its own).
class Item;

namespace tarnelsql::query {

bool reads_no_row(Item* item);

}  // namespace tarnelsql::query

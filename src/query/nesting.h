#pragma once
// Expressions are built, named and written by recursion over their arguments, and a name
// holds the names of all arguments: a statement nested deeper than this is refused before the
// recursion can exhaust the stack or the names the memory.
namespace tarnelsql::query {

constexpr int max_nesting = 256;

// Holds `levels` levels of nesting on this thread for its lifetime. A CASE or COALESCE is
// written out one nested "$cond" or "$ifNull" per branch, so it takes one level per branch.
class nesting_guard {
public:
    explicit nesting_guard(int levels = 1);
    ~nesting_guard();
    nesting_guard(const nesting_guard&) = delete;
    nesting_guard& operator=(const nesting_guard&) = delete;

private:
    int _levels;
};

}  // namespace tarnelsql::query

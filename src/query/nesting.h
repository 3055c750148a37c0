#pragma once
// Expressions are built, named and written by recursion over their arguments, and a name
// holds the names of all arguments: a statement nested deeper than this is refused before the
// recursion can exhaust the stack or the names the memory.
#include <cstddef>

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

// The canonical name and the key of every expression node hold those of its arguments, so
// their sum grows with nesting times length (a long literal under many functions). An
// outermost expression whose node texts together exceed this is refused before they exhaust
// the memory; the count starts anew with each outermost expression.
constexpr std::size_t max_text_bytes = std::size_t(32) << 20;

// Counts `bytes` more node text of the expression being built on this thread; throws
// not_supported beyond max_text_bytes.
void spend_text_budget(std::size_t bytes);

}  // namespace tarnelsql::query

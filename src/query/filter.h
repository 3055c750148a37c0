#pragma once
// One predicate of a query tree: a top-level conjunct of WHERE or HAVING, or of an ON
// condition, with its join kind. Its sides serve the stage picker and the join stage.
#include <cstddef>
#include <deque>
#include <iosfwd>
#include <memory>
#include <string>

#include "query/collection.h"

namespace tarnelsql::query {

class expr;
class tree;

class filter {
public:
    enum class join : int { none = 0, inner = 1, left = 2, right = 3 };

    // `_has_agg` comes from the tree's aggregate test, which follows select-list aliases.
    filter(std::shared_ptr<const expr> expression, const tree& tree, join kind, const collection& join_collection);

    // Orders by the condition's identity key, so that two different conditions whose
    // canonical names print alike stay apart.
    bool operator<(const filter& rhs) const;

    const std::shared_ptr<const expr>& expression() const { return _expression; }
    // The condition's own table: the common table of its arguments, empty when they differ.
    const tarnelsql::query::collection& collection() const;
    const tarnelsql::query::collection& join_collection() const { return _join_collection; }
    collections get_collections() const;
    bool has_agg() const { return _has_agg; }
    // Tested on groups, after the grouping (tree::tests_groups).
    bool tests_groups() const { return _tests_groups; }
    join join_kind() const { return _join; }
    // The condition refers to no table or only to the tree's fact table.
    bool fact() const;
    bool is_unary() const;
    bool is_join() const { return _join != join::none; }
    bool outer() const { return _join == join::left || _join == join::right; }
    bool left() const { return _join == join::left; }
    // The condition was decided false before any row is read (the tree drops a true one).
    bool decided() const;

    // Argument 0.
    const std::shared_ptr<const expr>& lhs() const;
    // Argument offset + 1; std::runtime_error when there is none.
    const std::shared_ptr<const expr>& rhs(std::size_t offset = 0) const;
    const tarnelsql::query::collection& lhc() const;
    const tarnelsql::query::collection& rhc() const;
    bool involves(const tarnelsql::query::collection& c) const;
    // The following three are asked of join filters only, which always have two sides.
    const tarnelsql::query::collection& other(const tarnelsql::query::collection& c) const;
    const std::shared_ptr<const expr>& this_side(const tarnelsql::query::collection& c) const;
    const std::shared_ptr<const expr>& other_side(const std::shared_ptr<const expr>& e) const;
    // The condition touches no table but `c`.
    bool only_on(const tarnelsql::query::collection& c) const;

private:
    const std::shared_ptr<const expr>& arg(std::size_t n) const;
    std::size_t arg_count() const;

    std::shared_ptr<const expr> _expression;
    bool _has_agg;
    bool _tests_groups;
    join _join;
    tarnelsql::query::collection _join_collection;
};

using filters = std::deque<filter>;

std::string filter_name(const expr& e);

}  // namespace tarnelsql::query

// Name, collection, " agg", " factonly", " join", then the condition's dump in braces.
std::ostream& operator<<(std::ostream& os, const tarnelsql::query::filter& f);

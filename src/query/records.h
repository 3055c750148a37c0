#pragma once
// The plain records of a query tree that the pipeline generator and the result-set code
// read directly. Kept apart from tree.h so that expr.h can use group_key without the tree.
#include <bitset>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tarnelsql::query {

class expr;

// One select-list entry; `internal` marks the columns that the expansion of `*` adds.
struct select_list_item {
    select_list_item(std::string alias_, std::shared_ptr<const expr> expression_, bool internal_)
        : alias(std::move(alias_)), expression(std::move(expression_)), internal(internal_) {}

    std::string alias;
    std::shared_ptr<const expr> expression;
    bool internal;
};

// One GROUP BY or PARTITION BY key.
struct group_key {
    std::shared_ptr<const expr> expression;
    bool is_fact_only;
};

// One field or aggregate a tree refers to, with one bit per clause it occurs in.
struct atom {
    std::shared_ptr<const expr> expression;
    std::bitset<7> clauses;
};

// Orders names ignoring case (strcasecmp).
struct nocasecomp {
    bool operator()(const std::string& a, const std::string& b) const;
};

using select_list_t = std::vector<select_list_item>;
using order_list_t = std::vector<std::pair<std::shared_ptr<const expr>, bool>>;

}  // namespace tarnelsql::query

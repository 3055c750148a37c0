// Questions about the subtree below a node: its columns, aggregates, tables and window
// functions, containment, join conditions, and the clause bits.
#include "exception.h"
#include "query/expr.h"
#include "query/expr_kinds.h"

namespace tarnelsql::query {

namespace {

// A comparison that a join can be keyed on: every one but <>.
bool is_comparison(expr::type t) { return traits(t).group == kind_group::comparison && t != expr::type::FUNC_NE; }

// The two sides are columns of exactly one table each, and the tables differ.
bool joins_two_tables(const expr& e) {
    if (e.arg_count() != 2) return false;
    const auto& left = *e.arg(0);
    const auto& right = *e.arg(1);
    if (!left.has_field() || !right.has_field()) return false;
    const collection* l = nullptr;
    const collection* r = nullptr;
    // Both pointers must start null: a side that names no table passes the walk and leaves its
    // pointer null, which the tests of l and r reject. For a.x + a.y = b.z, l is a and r is b, so
    // it joins; a.x + b.y = b.z already fails on the left.
    return left.reads_one_table_at_most(l) && l && right.reads_one_table_at_most(r) && r && *l != *r;
}

}  // namespace

// Lists columns in the order of the walk, one entry per occurrence: a.x + a.x gives two.
expr::exprs expr::get_fields() const {
    exprs out;
    collect_fields(out, false);
    return out;
}

expr::exprs expr::get_fields_exclude_agg() const {
    exprs out;
    collect_fields(out, true);
    return out;
}

void expr::collect_fields(exprs& out, bool exclude_agg) const {
    if (_type == type::FIELD) out.push_back(shared_from_this());
    for (const auto& arg : _args) {
        // Only arguments are tested, so a walk that starts at SUM(x) itself still lists x, while
        // SUM(x) + y lists y alone.
        if (exclude_agg && arg->is_type_agg()) continue;
        arg->collect_fields(out, exclude_agg);
    }
}

bool expr::has_field() const {
    if (_type == type::FIELD) return true;
    for (const auto& arg : _args)
        if (arg->has_field()) return true;
    return false;
}

expr::exprs expr::get_aggs() const {
    exprs out;
    collect_aggs(out);
    return out;
}

// Goes on below an aggregate, so an outer one comes before those nested in its arguments.
void expr::collect_aggs(exprs& out) const {
    if (is_type_agg()) out.push_back(shared_from_this());
    for (const auto& arg : _args) arg->collect_aggs(out);
}

collections expr::get_collections() const {
    collections out;
    collect_collections(out);
    return out;
}

void expr::collect_collections(collections& out) const {
    if (!_collection.empty()) out.insert(_collection);
    for (const auto& arg : _args) arg->collect_collections(out);
}

// `only` carries the first table found through the whole walk, so the caller starts it at null. It
// points into a node of this expression and must not outlive it.
bool expr::reads_one_table_at_most(const collection*& only) const {
    if (!_collection.empty()) {
        if (only == nullptr) {
            only = &_collection;
        } else if (*only != _collection) {
            return false;
        }
    }
    for (const auto& arg : _args) {
        if (!arg->reads_one_table_at_most(only)) return false;
    }
    return true;
}

// An expression that names no table, such as a constant, passes for every `c`.
bool expr::contains_only_one_collection(const collection& c) const {
    const collection* only = nullptr;
    return reads_one_table_at_most(only) && (only == nullptr || *only == c);
}

// Looks below this node and never compares the node itself. With exclude_agg an aggregate argument
// is still compared before the walk stops at it: SUM(a) + 1 contains SUM(a) but not a.
bool expr::contains(const_pointer sub, bool exclude_agg) const {
    if (exclude_agg && is_type_agg()) return false;
    for (const auto& arg : _args) {
        // Sameness by identity key: two nodes built from the same text are the same expression.
        if (arg->key() == sub->key()) return true;
        if (arg->contains(sub, exclude_agg)) return true;
    }
    return false;
}

bool expr::is_window() const {
    if (_type == type::FUNC_WINDOW) return true;
    for (const auto& arg : _args)
        if (arg->is_window()) return true;
    return false;
}

expr::const_pointer expr::get_contained_window() const {
    if (_type == type::FUNC_WINDOW) return shared_from_this();
    for (const auto& arg : _args)
        if (auto window = arg->get_contained_window()) return window;
    return {};
}

bool expr::is_join_condition() const {
    // The join matches no NULL side: <=> is tested once the rows are joined.
    if (null_safe()) return false;
    if (is_comparison(_type)) return joins_two_tables(*this);
    // A <> across two tables throws instead of giving false; a.x <> 3 is an ordinary condition and
    // gives false.
    if (_type == type::FUNC_NE) {
        if (joins_two_tables(*this)) throw not_supported("Join condition using !=");
        return false;
    }
    if (_type == type::FUNC_BETWEEN) {
        if (_args.size() != 3) return false;
        if (!_args[0]->has_field()) return false;
        if (!_args[1]->has_field() && !_args[2]->has_field()) return false;
        // The bounds must agree on one table, or one of them must name none: b.lo AND b.hi, or 1
        // AND b.hi, give b, while b.lo AND c.hi is no join condition. The value must then come
        // from one other table.
        collections low = _args[1]->get_collections();
        collections high = _args[2]->get_collections();
        collection bounds;
        if (low.size() == 1 && high.size() == 1 && *low.begin() == *high.begin())
            bounds = *low.begin();
        else if (low.size() == 1 && high.empty())
            bounds = *low.begin();
        else if (low.empty() && high.size() == 1)
            bounds = *high.begin();
        else
            return false;
        collections value = _args[0]->get_collections();
        return value.size() == 1 && *value.begin() != bounds;
    }
    // a.x = b.x OR a.y = 1 throws, while an OR whose sides join nothing is left as an ordinary
    // condition.
    if (_type == type::COND_OR) {
        if ((_args.size() > 0 && _args[0]->is_join_condition()) || (_args.size() > 1 && _args[1]->is_join_condition()))
            throw not_supported("Join condition involving OR");
        return false;
    }
    return false;
}

// Adds the bit to the whole subtree and keeps those already set; only reset_clause takes bits
// away.
void expr::set_clause(clause c) const {
    _clauses.set(c);
    for (const auto& arg : _args) arg->set_clause(c);
}

void expr::reset_clause() const {
    _clauses.reset();
    for (const auto& arg : _args) arg->reset_clause();
}

// The match is exact in case, so "on" gives -1. Test for -1 before using the result as a truth
// value, because it converts to true.
int expr::try_boolean(const std::string& val) const {
    if (val == "ON") return 1;
    if (val == "OFF") return 0;
    return -1;
}

}  // namespace tarnelsql::query

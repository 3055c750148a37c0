// Tree construction steps that need no engine, the atoms, and the debug dump.
#include <memory>
#include <sstream>

#include "exception.h"
#include "query/tree.h"
#include "schema/schema.h"
#include "session.h"

namespace tarnelsql::query {

namespace {

std::string ended(std::string text) {
    if (text.empty() || text.back() != '\n') text += '\n';
    return text;
}

// Calls `visit` with each node of the subtree at `e` that `wanted` picks, in prefix order
// (the order of expr::get_fields() and expr::get_aggs()), without collecting them.
template <class Wanted, class Visit>
void for_each_node(const expr::const_pointer& e, const Wanted& wanted, const Visit& visit) {
    if (wanted(*e)) visit(e);
    for (const auto& argument : e->args()) for_each_node(argument, wanted, visit);
}

bool is_column(const expr& e) { return e.get_type() == expr::type::FIELD; }

bool is_aggregate(const expr& e) { return e.is_type_agg(); }

}  // namespace

void tree::process_insert_select(const std::string& collection_name) {
    if (!collection_name.empty()) _out_collection = collection_name;
}

void tree::process_union_insert(const std::string& collection_name) { process_insert_select(collection_name); }

void tree::set_collection(const collection& c) {
    _collection = collection(c.db, c.name, c.alias);
    _known_columns.clear();
}

void tree::collect_atoms(const expr::const_pointer& e) {
    const bool agg_outside_select = e->is_type_agg() && (e->test_clause(expr::HAVING) || e->test_clause(expr::ORDER));
    const auto merge = [this](const expr::const_pointer& node) { merge_atom(node); };
    if (!agg_outside_select) for_each_node(e, is_column, merge);
    std::size_t aggs = 0;
    for_each_node(e, is_aggregate, [&](const expr::const_pointer& agg) {
        merge_atom(agg);
        ++aggs;
    });
    if (aggs == 0) return;
    if (!e->is_fact_only()) {
        // A window's own function is no accumulator of a grouping: only its operands are.
        const bool window = e->top_level_window() && e->arg_count() > 0;
        for (const auto& argument : window ? e->arg(0)->args() : e->args()) collect_atoms(argument);
    }
    // A window function over aggregates (AVG(COUNT(*)) OVER ()) reads a grouping too.
    if (!e->is_window() || aggs > 1) _atoms_has_agg = true;
}

void tree::merge_atom(const expr::const_pointer& node) {
    // A new atom's key views the key of the node it keeps.
    auto [it, added] = _atoms.try_emplace(node->key());
    if (added) it->second.expression = node;
    it->second.clauses |= node->get_clauses();
}

void tree::process_group(st_order* group_item, std::vector<group_key>& group_key_list, expr::clause clause) {
    if (!group_item) return;
    get_group_keys(group_item, group_key_list, clause);
    for (const auto& key : group_key_list) collect_atoms(key.expression);
}

void tree::process_order(st_order* order_item, order_list_t& order_list, expr::clause step) {
    if (!order_item) return;
    get_order_list(order_item, order_list, step);
    for (const auto& entry : order_list) collect_atoms(entry.first);
}

// A name that stands for a select-list alias is that item's own node (expr::make_expr), so a
// reference node is always a column and is not looked up among the aliases.
bool tree::expr_has_agg(const expr::const_pointer& e) const {
    bool result = e->is_type_agg();
    if (result) return true;
    for (const auto& argument : e->args()) {
        if (expr_has_agg(argument)) result = true;
    }
    return result;
}

bool tree::tests_groups(const expr::const_pointer& condition) const {
    if (condition->get_type() == expr::type::BOOL && condition->test_clause(expr::HAVING)) return true;
    if (expr_has_agg(condition)) return true;
    // Such a column has one value per group, the one the grouping keeps: a row's own value
    // would choose that row among the group's rows instead.
    return condition->test_clause(expr::HAVING) && groups() && reads_ungrouped_column(*condition);
}

bool tree::reads_ungrouped_column(const expr& e) const {
    if (e.is_type_agg()) return false;
    for (const auto& key : _group_key_list) {
        const expr& k = *key.expression;
        if (k.key() == e.key()) return false;
        // HAVING may read a key column through the engine's reference to it.
        if (e.is_field() && k.is_field() && k.get_collection() == e.get_collection() &&
            k.get_field_name() == e.get_field_name())
            return false;
    }
    if (e.is_field()) return true;
    for (const auto& argument : e.args()) {
        if (reads_ungrouped_column(*argument)) return true;
    }
    return false;
}

void tree::settle_having_filters() {
    for (auto& f : _filters) {
        if (f.expression()->test_clause(expr::HAVING))
            f = filter(f.expression(), *this, f.join_kind(), f.join_collection());
    }
}

int tree::get_window_position() const {
    int position = 0;
    for (const auto& item : _select_list) {
        if (item.expression->is_window()) return position;
        ++position;
    }
    return position;
}

void tree::process_fields(const expr::const_pointer& e, bool unwind) {
    for_each_node(e, is_column, [&](const expr::const_pointer& field) {
        _field_names.insert(field->get_field_name());
        if (unwind) add_field_to_unwind(*field);
    });
}

void tree::add_field_to_unwind(const expr& field) {
    if (field.get_collection() != _collection || is_derived_table(_collection)) return;
    for (const auto& path : _session.schema()->arrays(_collection.backend_db(_session.database_name()),
                                                      _collection.name, field.get_field_name())) {
        _fields_to_unwind.insert(path);
    }
}

bool tree::needs_unwind(const expr::const_pointer& field) const {
    const std::string& name = field->get_field_name();
    for (const auto& path : _fields_to_unwind) {
        if (name == path ||
            (name.size() > path.size() && name.compare(0, path.size(), path) == 0 && name[path.size()] == '.')) {
            return true;
        }
    }
    return false;
}

const tree& tree::master() const { return _trees.empty() ? *this : _trees.front(); }

tree::select_list_t::const_iterator tree::select_begin() const { return master()._select_list.begin(); }

tree::select_list_t::const_iterator tree::select_end() const { return master()._select_list.end(); }

bool tree::is_dimension(const collection& c) const {
    for (const auto& dimension : _dimensions) {
        if (dimension == c) return true;
    }
    return false;
}

bool tree::is_outer_join() const {
    for (const auto& f : _filters) {
        if (f.outer()) return true;
    }
    return false;
}

std::string tree::to_string() const {
    using ::operator<<;
    std::ostringstream out;
    out << "collection: " << _collection << "\n";
    for (const auto& dimension : _dimensions) out << "dimension: " << dimension << "\n";
    if (_distinct) out << "distinct\n";
    if (!_select_list.empty()) {
        out << "select list:\n";
        for (const auto& item : _select_list) out << "  " << item.alias << "\n" << ended(item.expression->to_string(4));
    }
    if (!_filters.empty()) {
        out << "filter list:\n";
        for (const auto& f : _filters) out << "  " << f << "\n";
    }
    if (!_group_key_list.empty()) {
        out << "group keys:\n";
        for (const auto& key : _group_key_list) {
            out << "  " << key.expression->canonical_name() << "\n    is fact only: " << (key.is_fact_only ? 1 : 0)
                << "\n"
                << ended(key.expression->to_string(6));
        }
    }
    if (!_order_list.empty()) {
        out << "order list:\n";
        for (const auto& [e, ascending] : _order_list) {
            out << "  " << (ascending ? "asc" : "desc") << "\n" << ended(e->to_string(4));
        }
    }
    if (_limit) out << "limit: " << *_limit << "\n";
    if (_skip) out << "skip: " << *_skip << "\n";
    out << "atoms:\n";
    for (const auto& [key, a] : _atoms) out << "  " << a.expression->canonical_name() << "\n";
    return out.str();
}

void tree::add_decided_filter(const expr& e, bool truth, filter::join join, const collection& c) {
    // A true conjunct keeps every row, as MySQL reads it.
    if (truth) return;
    // A false or NULL one keeps none; in a LEFT JOIN's ON, no row of the joined table matches.
    // The node keeps its clause: a HAVING one leaves no group either.
    const auto never = std::make_shared<const expr>(e, false);
    if (join == filter::join::left) {
        _filters.emplace_back(never, *this, join, c);
    } else {
        _filters.emplace_back(never, *this, filter::join::none, collection());
    }
}

}  // namespace tarnelsql::query

/*
 * Resolves expressions to field paths through the projected map and names output fields for the
 * concrete stages. Column names are checked before their path is looked up; lh alone does no
 * check. The tree, picker and map are held by reference, so they must outlive the stage.
 */
#include "stage/stage.h"

#include "projected.h"
#include "query/tree.h"
#include "utils/names.h"
#include "utils/text.h"

namespace tarnelsql::stage {

void stage::check_name(std::string_view word) { utils::check_name(word); }

void stage::check_path(std::string_view path) { utils::check_path(path); }

stage::stage(step step, const query::tree& tree, picker& picker, projected& projected)
    : _step(step), _tree(tree), _picker(picker), _projected(projected) {}

std::string stage::to_string() const { return ::tarnelsql::stage::to_string(_step); }

bool stage::is_match() const { return ::tarnelsql::stage::is_match(_step); }

bool stage::is_query() const { return ::tarnelsql::stage::is_query(_step); }

std::string stage::lh(const query::expr& expr) const { return _projected.lh(expr); }

std::string stage::arg_lh(const query::expr& expr) const {
    const auto it = expr.arg_field_or_projected(_projected);
    // No argument qualifies: the empty string tells the caller so, and no check runs.
    if (it == expr.args_end()) return std::string();
    return checked_lh(**it);
}

std::string stage::build_field_name(std::string current_name, int position, bool is_subquery) const {
    // Tested first, so a subquery keeps its own name even when the tree has an output collection.
    if (is_subquery) return current_name;
    if (_tree.has_out()) return _tree.out_field_name(current_name, static_cast<std::size_t>(position));
    return utils::get_field_name(position);
}

void stage::check_field_name(const query::expr& e) const {
    if (!e.is_field()) return;
    const std::string& field_name = e.get_field_name();
    const query::collection& collection = e.get_collection();
    const std::string& alias = collection.alias;
    std::string_view path = field_name;
    // A column of another table is "alias.$path".
    if (!alias.empty() && path.size() >= alias.size() + 2 && path.compare(0, alias.size(), alias) == 0 &&
        path.compare(alias.size(), 2, ".$") == 0) {
        // With alias "b", "b.$x.y" has "b" checked here and "x.y" below; left in, the "$" would
        // make check_path refuse the column.
        stage::check_name(alias);
        path.remove_prefix(alias.size() + 2);
    }
    check_path(path);
}

std::string stage::checked_lh(const query::expr& e) const {
    check_field_name(e);
    return lh(e);
}

}  // namespace tarnelsql::stage

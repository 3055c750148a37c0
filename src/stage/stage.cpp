#include "stage/stage.h"

#include "exception.h"
#include "projected.h"
#include "query/tree.h"
#include "utils/text.h"

namespace tarnelsql::stage {

// A name that would become a key or a "$" reference must not read as an operator or a
// system variable ($where, $ROOT), nor be cut short by a NUL; an empty key is no field.
void stage::check_name(std::string_view word) {
    if (word.empty()) throw not_supported("An empty column name");
    if (word.find('\0') != std::string_view::npos) {
        std::string shown;
        for (char c : word) shown += c == '\0' ? std::string("\\0") : std::string(1, c);
        throw not_supported("Name '" + shown + "' holding a NUL character");
    }
    if (word[0] == '$') throw not_supported("Name '" + std::string(word) + "' beginning with '$'");
}

void stage::check_path(std::string_view path) {
    if (path.empty()) throw not_supported("An empty column name");
    std::size_t start = 0;
    for (;;) {
        const std::size_t dot = path.find('.', start);
        const std::string_view part = path.substr(start, dot == std::string_view::npos ? dot : dot - start);
        if (part.empty()) throw not_supported("Name '" + std::string(path) + "' with an empty part");
        check_name(part);
        if (dot == std::string_view::npos) return;
        start = dot + 1;
    }
}

stage::stage(step step, const query::tree& tree, picker& picker, projected& projected)
    : _step(step), _tree(tree), _picker(picker), _projected(projected) {}

std::string stage::to_string() const { return ::tarnelsql::stage::to_string(_step); }

bool stage::is_match() const { return ::tarnelsql::stage::is_match(_step); }

bool stage::is_query() const { return ::tarnelsql::stage::is_query(_step); }

std::string stage::lh(const query::expr& expr) const { return _projected.lh(expr); }

std::string stage::arg_lh(const query::expr& expr) const {
    const auto it = expr.arg_field_or_projected(_projected);
    if (it == expr.args_end()) return std::string();
    return checked_lh(**it);
}

std::string stage::build_field_name(std::string current_name, int position, bool is_subquery) const {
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

#include "stage/sort.h"

#include <cstdint>
#include <set>
#include <string>

#include "exception.h"
#include "log.h"
#include "projected.h"
#include "query/tree.h"
#include "utils/text.h"

namespace tarnelsql::stage {

using bsoncxx::builder::basic::kvp;

sort::sort(step step, const query::tree& tree, picker& picker, projected& projected)
    : stage(step, tree, picker, projected) {}

bool sort::is_simple(const query::expr& e) const {
    return e.is_field() || e.is_null() || e.is_type_agg() || _projected.exists(e) ||
           (_step == step::uunion && e.test_clause(query::expr::SELECT));
}

std::string sort::key_path(const query::expr& e) const {
    if (e.is_field()) check_field_name(e);
    const std::string path = lh(e);
    // An empty key would sort by nothing at all.
    if (path.empty())
        throw not_supported("ORDER BY " + utils::oneline(e.get_name()) + " on a value no earlier stage keeps");
    return path;
}

stage& sort::build() {
    LOG(DEBUG) << "Building " << to_string();
    const auto& order = _tree._order_list;
    bool simple = true;
    for (const auto& [e, ascending] : order) simple = simple && is_simple(*e);

    bsoncxx::builder::basic::array keys;
    // A key sorted by once already adds nothing, and a document holds a key once.
    std::set<std::string> written;
    for (const auto& [e, ascending] : order) {
        const std::int32_t direction = ascending ? 1 : -1;
        if (_step == step::uunion) {
            // The key is the union's column: a NULL or a constant in the first member says
            // nothing of the other members' values.
            const std::string key = utils::get_field_name(_tree.get_field_count(e, "UNION ORDER BY"));
            if (simple) {
                if (written.insert(key).second) _sort.append(kvp(key, direction));
            } else
                keys.append(key, direction);
            continue;
        }
        if (e->is_null()) continue;
        if (e->is_constant()) throw syntax_error("Cannot sort by constant expression: " + e->repr());
        if (simple) {
            const std::string key = key_path(*e);
            if (written.insert(key).second) _sort.append(kvp(key, direction));
        } else if (e->is_field() || e->is_type_agg()) {
            keys.append("$" + key_path(*e), direction);
        } else {
            keys.append([&](sub_document doc) { build_expr(doc, *e); }, direction);
        }
    }
    if (!simple && !keys.view().empty()) _sort.append(kvp("$orderby", keys.view()));
    return *this;
}

void sort::append_to(mongocxx::pipeline& pipeline) {
    if (!_sort.view().empty()) pipeline.sort(_sort.view());
}

}  // namespace tarnelsql::stage

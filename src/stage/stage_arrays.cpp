// Conditions that must hold for one element of an array of subdocuments.
#include <algorithm>

#include "query/tree.h"
#include "schema/schema.h"
#include "session.h"
#include "stage/stage.h"

namespace tarnelsql::stage {

query::expr::map stage::get_elem_match(query::expr::exprs& exprs, step sstep) {
    const session& s = _tree.get_session();
    const auto catalogue = s.schema();
    query::expr::map groups;
    if (!catalogue) return groups;
    for (const auto& e : exprs) {
        // A bare column or constant tests no array element; the builder reports it.
        if (e->arg_count() == 0) continue;
        const auto a = e->arg(0);
        const auto paths = catalogue->arrays_of_subdocs(s.database_name(), a->get_collection().name, a->get_field_name());
        for (const auto& path : paths) {
            const bool qualifies = sstep == step::unwind ? _tree.in_unwind(path) : !_tree.in_unwind(path);
            if (qualifies) {
                groups[path].push_back(e);
                break;
            }
        }
    }
    if (sstep != step::unwind) {
        // One condition on an array needs no "$elemMatch".
        for (auto it = groups.begin(); it != groups.end();) {
            it = it->second.size() < 2 ? groups.erase(it) : std::next(it);
        }
    }
    for (const auto& [path, group] : groups) {
        for (const auto& e : group) exprs.erase(std::remove(exprs.begin(), exprs.end(), e), exprs.end());
    }
    return groups;
}

}  // namespace tarnelsql::stage

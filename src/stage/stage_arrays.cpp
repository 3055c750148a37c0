// Conditions that must hold for one element of an array of subdocuments.
#include <algorithm>

#include "query/tree.h"
#include "schema/schema.h"
#include "session.h"
#include "stage/stage.h"

namespace tarnelsql::stage {

namespace {

// The innermost unwound array on the field's path. A condition travels with that unwinding:
// on an outer one it would keep whole inner arrays, whose other elements the inner unwinding
// then returns. When that array holds no subdocuments, the condition stays for the match
// after the unwinding.
std::string innermost_unwound(const query::tree& tree, const schema::schema& catalogue, const std::string& db,
                              const query::expr& field) {
    std::string innermost;
    for (const auto& path : catalogue.arrays(db, field.get_collection().name, field.get_field_name())) {
        if (tree.in_unwind(path) && path.size() > innermost.size()) innermost = path;
    }
    return innermost;
}

}  // namespace

query::expr::map stage::get_elem_match(query::expr::exprs& exprs, step sstep) {
    const session& s = _tree.get_session();
    const auto catalogue = s.schema();
    query::expr::map groups;
    if (!catalogue) return groups;
    for (const auto& e : exprs) {
        // A bare column or constant tests no array element; the builder reports it.
        if (e->arg_count() == 0) continue;
        const auto a = e->arg(0);
        // A derived table's columns hold what its SELECT made, whatever table it is named like.
        if (_tree.is_derived_table(a->get_collection())) continue;
        // The table's own database: the same table gives the same rows however it is named.
        const std::string db = a->get_collection().backend_db(s.database_name());
        const auto paths = catalogue->arrays_of_subdocs(db, a->get_collection().name, a->get_field_name());
        if (sstep == step::unwind) {
            const std::string path = innermost_unwound(_tree, *catalogue, db, *a);
            if (paths.count(path)) groups[path].push_back(e);
            continue;
        }
        for (const auto& path : paths) {
            if (!_tree.in_unwind(path)) {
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

/*
 * Pairs each array path to unwind with the conditions on its elements, then emits one stage per
 * path in the order of the tree's list. build() takes those conditions out of the picker's shared
 * list for match_fact_where, so it has to run before that match is built from the list.
 */
#include "stage/unwind.h"

#include <algorithm>

#include "exception.h"
#include "log.h"
#include "pipeline.h"
#include "query/tree.h"
#include "stage/picker.h"

namespace tarnelsql::stage {

unwind::unwind(const query::tree& tree, picker& picker, projected& projected)
    : stage(step::unwind, tree, picker, projected) {}

stage& unwind::build() {
    LOG(DEBUG) << "Building " << to_string();
    // By reference: the grouped conditions leave the list, so the match after the
    // unwinding does not test them again.
    query::expr::exprs& conditions = _picker.get_to_match(step::match_fact_where);
    const query::expr::map groups = get_elem_match(conditions, step::unwind);
    for (const auto& path : _tree._fields_to_unwind) {
        check_path(path);
        bsoncxx::builder::basic::document elem_match;
        // A path without conditions keeps an empty document, which append_to() reads as the sign
        // to use the driver's plain unwind. For a path "items" the prefix handed on is "items.".
        const auto group = groups.find(path);
        if (group != groups.end()) append_elem_match_inner(elem_match, group->second, path + ".");
        _unwind.emplace_back("$" + path, std::move(elem_match));
    }
    return *this;
}

void unwind::append_to(mongocxx::pipeline& pipeline) {
    for (const auto& [field, elem_match] : _unwind) {
        if (elem_match.view().empty())
            pipeline.unwind(field);
        else
            dialect::unwind(pipeline, field, elem_match.view());
    }
}

}  // namespace tarnelsql::stage

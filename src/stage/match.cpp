/*
 * Collects the conditions filed under one step into a single document: build() writes one
 * $elemMatch per array path and then the conditions list, and append_to() adds the stage only if
 * that document holds something, so build() has to run first.
 */
#include "stage/match.h"

#include "log.h"
#include "stage/picker.h"

namespace tarnelsql::stage {

match::match(step step, const query::tree& tree, picker& picker, projected& projected)
    : stage(step, tree, picker, projected) {}

stage& match::build() {
    LOG(DEBUG) << "Building " << to_string();
    // A copy: the picker's list stays as it is for whoever reads it next.
    query::expr::exprs conditions = _picker.get_to_match(_step);
    const query::expr::map groups = get_elem_match(conditions, _step);
    for (const auto& [path, members] : groups) {
        _match.append(bsoncxx::builder::basic::kvp(path, [&](sub_document element) {
            // The members get their array's path with a dot as prefix: "items." for "items".
            element.append(bsoncxx::builder::basic::kvp(
                "$elemMatch", [&](sub_document inner) { append_elem_match_inner(inner, members, path + "."); }));
        }));
    }
    append_and_present(_match, conditions);
    return *this;
}

void match::append_to(mongocxx::pipeline& pipeline) {
    if (!_match.view().empty()) pipeline.match(_match.view());
}

}  // namespace tarnelsql::stage

/*
 * Writes the target collection's name under "append" in build(), and append_to() hands that
 * document to the pipeline only when it is not empty, so a plain SELECT gets no output stage.
 */
#include "stage/out.h"

#include "log.h"
#include "pipeline.h"
#include "query/tree.h"

namespace tarnelsql::stage {

out::out(const pipeline& pipeline, const query::tree& tree, picker& picker, projected& projected)
    : stage(step::out, tree, picker, projected), _pipeline(pipeline) {}

stage& out::build() {
    LOG(DEBUG) << "Building " << to_string();
    if (!_pipeline.is_subquery() && !_tree._out_collection.empty())
        _out.append(bsoncxx::builder::basic::kvp("append", _tree._out_collection));
    return *this;
}

void out::append_to(mongocxx::pipeline& pipeline) {
    if (!_out.view().empty()) dialect::out(pipeline, _out.view());
}

}  // namespace tarnelsql::stage

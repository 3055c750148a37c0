#pragma once
// The "$match" stage of one match step: the conditions the picker filed under the step,
// conditions on one element of an array of subdocuments grouped under "$elemMatch" first.
// Also builds documents without appending them (a subquery's "$q").
#include "bsoncxx/builder.h"
#include "bsoncxx/document.h"
#include "stage/stage.h"

namespace tarnelsql::stage {

class match final : public stage {
public:
    match(step step, const query::tree& tree, picker& picker, projected& projected);

    stage& build() override;
    // {"$match": document}; nothing when the step has no conditions.
    void append_to(mongocxx::pipeline& pipeline) override;
    bsoncxx::document::view view() const { return _match.view(); }

private:
    bsoncxx::builder::basic::document _match;
};

}  // namespace tarnelsql::stage

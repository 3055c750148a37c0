#pragma once
// The appending output of INSERT ... SELECT: {"$out": {"append": collection}}.
#include "bsoncxx/builder.h"
#include "stage/stage.h"

namespace tarnelsql {
class pipeline;
}

namespace tarnelsql::stage {

class out final : public stage {
public:
    out(const pipeline& pipeline, const query::tree& tree, picker& picker, projected& projected);

    stage& build() override;
    // Nothing when the statement writes no collection, and inside a derived table.
    void append_to(mongocxx::pipeline& pipeline) override;

private:
    const pipeline& _pipeline;
    bsoncxx::builder::basic::document _out;
};

}  // namespace tarnelsql::stage

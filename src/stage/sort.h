#pragma once
// The "$sort" of the ORDER BY list: {path: direction, ...} when every key is a plain path,
// otherwise the server's flat {"$orderby": [key, direction, ...]} form. In a union pipeline
// the keys are the positional output names.
#include "bsoncxx/builder.h"
#include "stage/stage.h"

namespace tarnelsql::stage {

class sort final : public stage {
public:
    sort(step step, const query::tree& tree, picker& picker, projected& projected);

    stage& build() override;
    // {"$sort": document}; nothing for an empty ORDER BY or one of NULLs only.
    void append_to(mongocxx::pipeline& pipeline) override;

private:
    bool is_simple(const query::expr& e) const;
    // The checked field path of a simple key.
    std::string key_path(const query::expr& e) const;

    bsoncxx::builder::basic::document _sort;
};

}  // namespace tarnelsql::stage

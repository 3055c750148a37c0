#pragma once
// A UNION member's last "$project": each value whose type is not the union column's becomes
// the value MySQL's union column holds, so that the union's DISTINCT and ORDER BY compare
// what MySQL compares (a number and the same text are one value in a text column).
#include "bsoncxx/builder.h"
#include "stage/stage.h"

namespace tarnelsql::stage {

class union_values final : public stage {
public:
    // `projected` is the member's output: each select item under its positional name.
    union_values(const query::tree& tree, picker& picker, projected& projected);

    stage& build() override;
    // Nothing when every value already has its column's type.
    void append_to(mongocxx::pipeline& pipeline) override;

private:
    // A condition as 1 and 0, or their texts; NULL stays NULL.
    void write_truth(sub_document doc, const std::string& path, bool as_text);

    bsoncxx::builder::basic::document _project;
};

}  // namespace tarnelsql::stage

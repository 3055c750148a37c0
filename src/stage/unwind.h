#pragma once
// One "$unwind" per array field the query model marked for unwinding; the conditions on
// the elements of that array travel with it as its "$elemMatch".
#include <string>
#include <utility>
#include <vector>

#include "bsoncxx/builder.h"
#include "stage/stage.h"

namespace tarnelsql::stage {

class unwind final : public stage {
public:
    unwind(const query::tree& tree, picker& picker, projected& projected);

    stage& build() override;
    // {"$unwind": "$path"}, or {"$unwind": {"field": "$path", "$elemMatch": {...}}}.
    void append_to(mongocxx::pipeline& pipeline) override;

private:
    // "$" + path, and the element conditions (empty when there are none).
    std::vector<std::pair<std::string, bsoncxx::builder::basic::document>> _unwind;
};

}  // namespace tarnelsql::stage

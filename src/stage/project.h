#pragma once
// The final "$project": one output field per select item, named by position ("_0000") or,
// when writing an output collection or inside a derived table, by the item's alias.
#include "bsoncxx/builder.h"
#include "stage/stage.h"

namespace tarnelsql {
class pipeline;
}

namespace tarnelsql::stage {

class project final : public stage {
public:
    project(const pipeline& pipeline, const query::tree& tree, picker& picker, projected& projected);

    stage& build() override;
    // {"$project": document}; nothing when no projection is needed.
    void append_to(mongocxx::pipeline& pipeline) override;

private:
    // Writes one ordinary item under `name`; false when it writes nothing.
    // `target`: the catalogue's type of the field an INSERT ... SELECT writes it to.
    bool build_item(const std::string& name, const query::expr& e, optional<bsoncxx::type> target);
    // A day written into a text field: its text, as MySQL writes it.
    void build_day_text(const std::string& name, const query::expr& e);
    // Refuses columns whose path would become an operator or a variable reference.
    void check_fields(const query::expr& e) const;
    // The columns of `e` in the order `get_fields()` lists them, without collecting them.
    void check_columns(const query::expr& e) const;
    // The union pipeline of an INSERT ... SELECT: the union's positional fields under the
    // union's column names, the names the rows are appended under.
    void build_union_names();

    const pipeline& _pipeline;
    bsoncxx::builder::basic::document _project;
};

}  // namespace tarnelsql::stage

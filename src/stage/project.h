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
    bool build_item(const std::string& name, const query::expr::const_pointer& item, optional<bsoncxx::type> target);
    // MySQL's conversion of a value written into a field of the catalogue type `target`;
    // false when the value is written as it is. Refuses what MySQL's strict mode may fail on.
    bool build_written_conversion(const std::string& name, const query::expr::const_pointer& value,
                                  bsoncxx::type target);
    // A text constant written into a number or date field, read as MySQL reads it; nothing
    // for other constants.
    static optional<bsoncxx::types::value> written_constant(const query::expr& e, bsoncxx::type target,
                                                            const std::string& name);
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

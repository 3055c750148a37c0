#pragma once
// The server's "$window" stage: the window function of the select list in "$analyze" with
// its "$over" clause (order, partition, frame), and a "$project" that carries the select
// items and the values later steps need. Inside "$analyze" aggregates take their operands
// as an array, so the three aggregate builders have forms of their own here.
#include <set>
#include <string>

#include "bsoncxx/builder.h"
#include "stage/stage.h"

namespace tarnelsql {
class pipeline;
}

namespace tarnelsql::stage {

class window final : public stage {
public:
    window(const pipeline& pipeline, const query::tree& tree, picker& picker, projected& projected);

    stage& build() override;
    // {"$window": document}; nothing when the select list has no window function.
    void append_to(mongocxx::pipeline& pipeline) override;

    // {"$sum": [operands]}, {"$nTile": [4]}, ...
    void build_aggregation_function(sub_document doc, const query::expr& e) override;
    // COUNT(*) is {"$count": 1}; any other COUNT {"$count": [operands]}.
    void build_agg_count(sub_document doc, const query::expr& e) override;
    // Refused: the server has no distinct count over a window.
    void build_count_distinct(sub_document doc, const query::expr& e) override;

private:
    // `exp` is the select item that is or holds the window function.
    void build_window(const query::expr& exp);
    void build_analyze(sub_document doc, const query::expr& exp);
    void build_over(sub_document doc, const query::expr& window_function);
    // One frame bound: "$currentRow", "$unbounded", or the signed offset as a 64-bit integer.
    void build_range(sub_array range, const query::expr::bound& bound);
    void build_project(sub_document doc);
    // Writes one carried value under `field_name`; false when it writes nothing.
    bool build_project_expr(sub_document doc, const query::expr& expr, const std::string& field_name);
    // The output name of a select item or carried value: by position, or by name when
    // writing an output collection or inside a derived table.
    std::string output_name(const std::string& name, int position) const;
    // Claims `name` for a select item or the window function; refuses a second field of
    // that name and names that would read as operators.
    void claim(const std::string& name);
    // A free name for a carried value: `name`, else `name` + "#2", "#3", ...
    std::string claim_free(const std::string& name);

    const pipeline& _pipeline;
    bsoncxx::builder::basic::document _window;
    // the output fields of the "$window" document so far
    std::set<std::string> _names;
};

}  // namespace tarnelsql::stage

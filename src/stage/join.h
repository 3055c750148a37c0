#pragma once
// The "$join" stage: the star or snowflake join of the fact collection with its dimensions,
// level by level ("$joined", "$match", "$outer", "$selector", nested levels), then the
// fields that leave the join ("$project") and the conditions tested after it ("$having").
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "bsoncxx/builder.h"
#include "query/collection.h"
#include "query/expr.h"
#include "stage/picker.h"
#include "stage/stage.h"

namespace tarnelsql::query {
class filter;
}

namespace tarnelsql::stage {

class join final : public stage {
public:
    // One bound of a range join condition; open bounds are strict ("$gt", "$lt").
    struct bound {
        bool is_open;
        query::expr::const_pointer expression;
    };
    // The bounds that one level's joined side puts on one expression of the level's side.
    struct range {
        query::expr::const_pointer fact_value;
        std::vector<bound> lower_bounds;
        std::vector<bound> upper_bounds;
        // The number of range documents: the longer of the two bound lists.
        std::size_t size() const;
    };
    using range_map_t = std::map<std::string, range>;

    join(const query::tree& tree, picker& picker, projected& projected);

    // Fills the join document; syntax_error when a dimension cannot be reached from the fact.
    stage& build() override;
    // {"$join": document}; nothing for a statement without dimensions.
    void append_to(mongocxx::pipeline& pipeline) override;

private:
    void build_inner(sub_document doc, const query::collection& fact, const picker::joined_t& dimensions, bool top);
    void joined(sub_document doc, const picker::joined_t& dimensions) const;
    void match(sub_array arr, const query::collection& c);
    void append_outer(sub_document doc, const query::collection& c) const;
    void append_selector(sub_document doc, const picker::joined_t& dimensions);
    // Records every column below `e` under its own path in its table's documents.
    void name_own_fields(const query::expr& e);
    void project(sub_document doc);
    void append_having(sub_document doc);
    // The level being written reads `c`'s documents: names of its columns drop the alias.
    void push_fact(const query::collection& c);
    // No alias implied.
    void pop_fact();
    // The range documents of one level, after its equalities.
    void append_ranges(sub_array arr, const range_map_t& ranges);
    void append_range(sub_document doc, const range& r, std::size_t i);
    // "$joined" names only the collection, which the server looks up in the fact's database.
    void check_database(const query::collection& dimension) const;
    // The unreached dimensions, in FROM order.
    void check_all_seen() const;

    bsoncxx::builder::basic::document _join;
    // the dimensions joined so far
    std::vector<query::collection> _seen;
};

// Adds the bounds of the range join condition `f` to `ranges`; `c` is the level's collection.
void build_range(const query::filter& f, const query::collection& c, join::range_map_t& ranges);

}  // namespace tarnelsql::stage

#pragma once
// The "$group" stage of one group step (on the fact collection before the join, or after
// it): the group key as "_id", one accumulator per aggregate, "$first" of each plain field
// a later step still reads, and the HAVING conditions under "$having". Records where each
// value is read afterwards in the projected-name map.
#include <set>
#include <string>
#include <vector>

#include "bsoncxx/builder.h"
#include "query/records.h"
#include "stage/stage.h"
#include "types.h"

namespace tarnelsql::stage {

class group final : public stage {
public:
    // `step` is group_fact or group_mix.
    group(step step, const query::tree& tree, picker& picker, projected& projected);

    stage& build() override;
    // {"$group": document} for each document built; nothing when this step does not group.
    void append_to(mongocxx::pipeline& pipeline) override;
    // No document to append: the match_mix conditions then need a match stage of their own.
    bool empty() const;

private:
    static std::vector<query::group_key> distinct_keys(const std::vector<query::group_key>& keys);
    // Whether this step does the grouping of the statement.
    bool groups(const std::vector<query::group_key>& keys) const;
    void append_key(sub_document doc, const std::vector<query::group_key>& keys);
    // Records the HAVING conditions' references to the key column `key` under `name`.
    void name_key_references(const query::expr& key, const std::string& name);
    // The match step whose conditions this grouping tests in "$having".
    step having_step() const;
    // The field name of an accumulator or carried field: its canonical text, "||_id" for a
    // column named _id, and "#2", "#3", ... for a second expression printed alike.
    std::string output_name(const query::expr& e);
    // The conditions of the match step that follows, against the names of this group.
    void append_having(sub_document doc, bool implied);
    // Before the join: the fields of the dimensions stay available under their names.
    void keep_dimension_names();
    // Takes the match_mix conditions without aggregate into a match before the grouping.
    void split_row_conditions();

    // conditions on the rows after the join, matched before grouping them
    bsoncxx::builder::basic::document _row_match;
    // the "$group" document, once built
    optional<bsoncxx::builder::basic::document> _group;
    std::set<std::string> _names;
};

}  // namespace tarnelsql::stage

#pragma once
// The aggregation pipeline of one query tree: the stage documents in order, and the
// operations that append them. Refers to the session and the tree, which outlive it; owns
// the stage picker of the tree and the projected-name map the stages share.
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>

#include "bsoncxx/array.h"
#include "bsoncxx/builder.h"
#include "mongocxx/pipeline.h"
#include "projected.h"
#include "stage/picker.h"
#include "stage/step.h"

namespace tarnelsql {

class session;
namespace query {
class tree;
}

class pipeline {
public:
    // Makes the picker and records every field of the tree as available under its path.
    pipeline(const session& session, const query::tree& tree);
    pipeline(pipeline&&) = default;
    pipeline& operator=(pipeline&&) = default;
    pipeline(const pipeline&) = delete;
    pipeline& operator=(const pipeline&) = delete;

    // Appends {"$optimizer": 0} when `optimizer` is false.
    void set_optimizer(bool optimizer);
    // {"$match": {field: value}}; `field` is one of the fixed information-schema names.
    void build_simple_match(const std::string& field, const std::string& value);
    // {"$match": {field: /value/i}}.
    void build_regex_match(const std::string& field, const std::string& value);
    // {"$limit": 1}.
    void build_dual();
    // Every stage of the tree in the generator's step order.
    void build_pipeline();
    // The sort, skip and limit of a whole UNION, or a pass-through projection.
    void build_union_pipeline();
    // A UNION member's values in the types of the union's columns.
    void build_union_values();
    // The description of an IN subquery: "$ns" (its collection), "$q" (its early match)
    // and "$p" (the name of its first select item). The pipeline itself stays unbuilt.
    void build_subselect(bsoncxx::builder::basic::sub_document doc);

    // Each stage's JSON text, trailing white space removed, one "\n" added; joined by ",\n".
    std::string to_string() const;
    // The same text, appended to `text`.
    void append_to(std::string& text) const;
    std::string database() const;
    std::string collection() const;
    const query::tree& tree() const { return *_tree; }
    bsoncxx::array::view view() const { return _pipeline.view_array(); }
    const mongocxx::pipeline& built_pipeline() const { return _pipeline; }
    // A copy of the projected-name map, for naming result columns.
    tarnelsql::projected projected() const { return _projected; }
    const tarnelsql::projected& get_projected() const { return _projected; }
    bool is_subquery() const { return _is_subquery; }
    bool empty() const;
    // Some stage of this SELECT's own, after its derived table's, has "$group" as its
    // top-level key: a derived table's grouping is read through its own output names.
    bool has_group() const;

private:
    void build_match(stage::step step);
    void build_unwind();
    void build_window();
    void build_join();
    // true when the group stage of `step` appended a "$group".
    bool build_group(stage::step step);
    void build_sort(stage::step step);
    void build_project();
    void build_out();
    void build_skip();
    void build_limit();
    void build_distinct();
    void build_project_all();
    // The derived table's stages, after the stages appended so far.
    void build_derived_table();
    // {"$skip": n} or {"$limit": n} in the width that holds n.
    void append_count(const char* stage, std::uint64_t n);

    const session* _session;
    const query::tree* _tree;
    stage::picker _picker;
    mongocxx::pipeline _pipeline;
    tarnelsql::projected _projected;
    bool _is_subquery = false;
    // The stages up to the derived table's last: has_group() does not look at them.
    std::size_t _derived_stages = 0;
};

std::ostream& operator<<(std::ostream& os, const pipeline& p);

// The stage appenders of the server's own dialect.
namespace dialect {
// {"$unwind": {"field": field_name, "$elemMatch": elem_match}}
mongocxx::pipeline& unwind(mongocxx::pipeline& p, const std::string& field_name,
                           bsoncxx::document::view_or_value elem_match);
// {"$join": joined}
mongocxx::pipeline& join(mongocxx::pipeline& p, bsoncxx::document::view_or_value joined);
// {"$distinct": 2}
mongocxx::pipeline& distinct(mongocxx::pipeline& p);
// {"$optimizer": 0}
mongocxx::pipeline& disable_optimizer(mongocxx::pipeline& p);
// {"$out": append}
mongocxx::pipeline& out(mongocxx::pipeline& p, bsoncxx::document::view_or_value append);
// {"$window": window}
mongocxx::pipeline& window(mongocxx::pipeline& p, bsoncxx::document::view_or_value window);
}  // namespace dialect

}  // namespace tarnelsql

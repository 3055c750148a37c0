#pragma once
// The aggregation pipeline of one query tree: the stage documents in order, and the
// operations that append them. Refers to the session and the tree, which outlive it.
#include <iosfwd>
#include <string>

#include "bsoncxx/array.h"
#include "mongocxx/pipeline.h"

namespace tarnelsql {

class session;
namespace query {
class tree;
}

class pipeline {
public:
    pipeline(const session& session, const query::tree& tree);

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

    std::string database() const;
    std::string collection() const;
    const query::tree& tree() const { return *_tree; }
    bsoncxx::array::view view() const { return _pipeline.view_array(); }

private:
    const session* _session;
    const query::tree* _tree;
    mongocxx::pipeline _pipeline;
};

// Each stage's JSON text, trailing white space removed, one "\n" added; joined by ",\n".
std::ostream& operator<<(std::ostream& os, const pipeline& p);

}  // namespace tarnelsql

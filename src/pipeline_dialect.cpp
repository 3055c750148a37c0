// The stages of the server's own dialect, appended like the driver's standard ones.
#include <cstdint>

#include "bsoncxx/builder.h"
#include "pipeline.h"

namespace tarnelsql::dialect {

using bsoncxx::builder::basic::kvp;
using bsoncxx::builder::basic::make_document;

// The field name goes in as given, with no "$" added: field "items" with {"qty": 1} appends
// {"$unwind": {"field": "items", "$elemMatch": {"qty": 1}}}.
mongocxx::pipeline& unwind(mongocxx::pipeline& p, const std::string& field_name,
                           bsoncxx::document::view_or_value elem_match) {
    return p.append_stage("$unwind", make_document(kvp("field", field_name), kvp("$elemMatch", elem_match.view())));
}

mongocxx::pipeline& join(mongocxx::pipeline& p, bsoncxx::document::view_or_value joined) {
    return p.append_stage("$join", joined.view());
}

mongocxx::pipeline& distinct(mongocxx::pipeline& p) {
    // The stage's value is a number, so the form of append_stage that join and out use, a name and
    // a document, does not fit: the whole stage is built here, name included. std::int32_t fixes
    // the BSON type of the number.
    return p.append_stage(make_document(kvp("$distinct", std::int32_t{2})));
}

mongocxx::pipeline& disable_optimizer(mongocxx::pipeline& p) {
    return p.append_stage(make_document(kvp("$optimizer", std::int32_t{0})));
}

mongocxx::pipeline& out(mongocxx::pipeline& p, bsoncxx::document::view_or_value append) {
    return p.append_stage("$out", append.view());
}

mongocxx::pipeline& window(mongocxx::pipeline& p, bsoncxx::document::view_or_value window) {
    return p.append_stage("$window", window.view());
}

}  // namespace tarnelsql::dialect

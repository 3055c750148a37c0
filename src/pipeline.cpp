#include "pipeline.h"

#include <ostream>
#include <stdexcept>

#include "bsoncxx/builder.h"
#include "exception.h"
#include "json.h"
#include "query/tree.h"
#include "session.h"

namespace tarnelsql {

using bsoncxx::builder::basic::kvp;
using bsoncxx::builder::basic::make_document;

namespace {

// The information-schema field names are fixed texts of ours; a "$" would make an operator.
void check_field(const std::string& field) {
    if (!field.empty() && field[0] == '$') throw std::logic_error("match field " + field + " begins with $");
}

std::string trim_right(std::string text) {
    const auto end = text.find_last_not_of(" \t\r\n");
    text.erase(end == std::string::npos ? 0 : end + 1);
    return text;
}

}  // namespace

pipeline::pipeline(const session& session, const query::tree& tree) : _session(&session), _tree(&tree) {}

void pipeline::set_optimizer(bool optimizer) {
    if (!optimizer) _pipeline.append_stage(make_document(kvp("$optimizer", 0)));
}

void pipeline::build_simple_match(const std::string& field, const std::string& value) {
    check_field(field);
    _pipeline.match(make_document(kvp(field, value)));
}

void pipeline::build_regex_match(const std::string& field, const std::string& value) {
    check_field(field);
    _pipeline.match(make_document(kvp(field, bsoncxx::types::b_regex(value, "i"))));
}

void pipeline::build_dual() { _pipeline.limit(1); }

void pipeline::build_pipeline() {
    // The stage picker and the stage builders come with the pipeline generator.
    throw not_supported("Pipeline generation");
}

void pipeline::build_union_pipeline() { throw not_supported("Pipeline generation"); }

std::string pipeline::database() const { return _session->database_name(); }

std::string pipeline::collection() const { return _tree->_collection.name; }

std::ostream& operator<<(std::ostream& os, const pipeline& p) {
    bool first = true;
    for (const auto& stage : p.view()) {
        if (!first) os << ",\n";
        first = false;
        os << trim_right(to_json(stage.get_document().value)) << "\n";
    }
    return os;
}

}  // namespace tarnelsql

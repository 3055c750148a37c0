#include "mongocxx/pipeline.h"

#include <utility>

namespace mongocxx {

using bsoncxx::builder::basic::kvp;
using bsoncxx::builder::basic::sub_document;

namespace {

// The stages of most statements fit from the start: built up stage by stage, the array would be
// copied at each doubling of its buffer, three or four times on the way.
constexpr std::uint32_t initial_bytes = 2048;

}  // namespace

pipeline::pipeline() { _stages.reserve(initial_bytes); }

template <typename V>
pipeline& pipeline::append(const char* stage, V&& body) {
    _stages.append([&](sub_document doc) { doc.append(kvp(stage, std::forward<V>(body))); });
    return *this;
}

pipeline& pipeline::match(bsoncxx::document::view_or_value filter) { return append("$match", filter.view()); }

pipeline& pipeline::project(bsoncxx::document::view_or_value projection) {
    return append("$project", projection.view());
}

pipeline& pipeline::sort(bsoncxx::document::view_or_value ordering) { return append("$sort", ordering.view()); }

pipeline& pipeline::group(bsoncxx::document::view_or_value group) { return append("$group", group.view()); }

pipeline& pipeline::unwind(std::string field_name) { return append("$unwind", field_name); }

pipeline& pipeline::limit(std::int32_t n) { return append("$limit", n); }

pipeline& pipeline::skip(std::int32_t n) { return append("$skip", n); }

pipeline& pipeline::append_stage(bsoncxx::document::view_or_value stage) {
    _stages.append(stage.view());
    return *this;
}

pipeline& pipeline::append_stage(const char* name, bsoncxx::document::view body) { return append(name, body); }

}  // namespace mongocxx

#pragma once
// An aggregation pipeline: the array of stage documents, each {"$stage": body}, in the
// order appended. Every operation returns the pipeline, so calls chain.
#include <cstdint>
#include <string>

#include "bsoncxx/array.h"
#include "bsoncxx/builder.h"
#include "bsoncxx/document.h"

namespace mongocxx {

class pipeline {
public:
    pipeline();

    pipeline& match(bsoncxx::document::view_or_value filter);
    pipeline& project(bsoncxx::document::view_or_value projection);
    pipeline& sort(bsoncxx::document::view_or_value ordering);
    pipeline& group(bsoncxx::document::view_or_value group);
    // {"$unwind": field_name}, the name a string such as "$tags".
    pipeline& unwind(std::string field_name);
    pipeline& limit(std::int32_t n);
    pipeline& skip(std::int32_t n);
    // Any other stage, appended as given (one key and its body).
    pipeline& append_stage(bsoncxx::document::view_or_value stage);
    // {name: body}, written straight into the stage list: no stage document of its own.
    pipeline& append_stage(const char* name, bsoncxx::document::view body);

    // The stages; valid until the next append.
    bsoncxx::array::view view_array() const { return _stages.view(); }

private:
    template <typename V>
    pipeline& append(const char* stage, V&& body);

    bsoncxx::builder::basic::array _stages;
};

}  // namespace mongocxx

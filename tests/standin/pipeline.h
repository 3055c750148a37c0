#pragma once
// Runs an aggregation pipeline over canned documents. "$match", "$project", "$sort",
// "$skip" and "$limit" are evaluated; every other stage (the server's own "$join",
// "$window", "$distinct", ... included) passes the documents through unchanged.
#include <cstdint>
#include <string>
#include <vector>

#include "document.h"

namespace standin {

// Throws command_error for a stage it evaluates but cannot read.
std::vector<document> run_pipeline(std::vector<document> documents, const bson_t* pipeline);

// The first stage of `pipeline` (an array) named `stage`, if any.
bool pipeline_has_stage(const bson_t* pipeline, const std::string& stage);

// Shared with "find": sort by a {field: 1 or -1} document, then skip and limit.
void sort_documents(std::vector<document>& documents, const bson_t* order);
void skip_and_limit(std::vector<document>& documents, int64_t skip, int64_t limit);

}  // namespace standin

#pragma once
// Runs an aggregation pipeline over canned documents. Every stage the translator prints is
// evaluated (stage_table.cpp lists them); a stage it does not know fails the command.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "document.h"

namespace standin {

// What a pipeline may reach beyond its own documents: other collections of the same
// database ("$join", the "$query" subquery form) and the output of "$out". Unset: a stage
// that needs one fails the command.
struct pipeline_context {
    std::function<std::vector<document>(const std::string& collection)> _read;
    std::function<void(const std::string& collection, std::vector<document> rows)> _append;
};

// Throws command_error for a stage it cannot run or read.
std::vector<document> run_pipeline(std::vector<document> documents, const bson_t* pipeline,
                                   const pipeline_context& context = {});

// The first stage of `pipeline` (an array) named `stage`, if any.
bool pipeline_has_stage(const bson_t* pipeline, const std::string& stage);

// Shared with "find": sort by a {field: 1 or -1} document, then skip and limit.
void sort_documents(std::vector<document>& documents, const bson_t* order);
void skip_and_limit(std::vector<document>& documents, int64_t skip, int64_t limit);

// Keeps the first of each set of equal rows ("$distinct", the distinct union); a null member
// and a missing one count as the same.
void distinct_documents(std::vector<document>& documents);

}  // namespace standin

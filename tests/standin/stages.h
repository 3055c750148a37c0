#pragma once
// The pipeline stages, one function each, kept by family in the stage_*.cpp files;
// stage_table.cpp dispatches to them by name.
#include <bson/bson.h>

#include <string>
#include <string_view>
#include <vector>

#include "command_error.h"
#include "document.h"
#include "expression.h"
#include "pipeline.h"
#include "value.h"

namespace standin {

// What every stage receives besides its documents and its operand.
struct stage_context {
    const pipeline_context& _pipeline;
    evaluation_context _evaluation;  // reaches other collections for "$query"
};

using stage_function = void (*)(std::vector<document>& documents, const bson_iter_t* operand,
                                const stage_context& context);

// The stage of that name; null when there is none.
stage_function find_stage(std::string_view name);

// A failed stage: {"ok": 0, "code": 40323}, as the server answers a malformed stage.
command_error bad_stage(const std::string& message);

// The operand as a document; fails the stage when it is not one.
document stage_document(const bson_iter_t* operand, const std::string& stage);

// The value at a dotted path of `doc`; missing when a step is absent.
value field_value(const bson_t* doc, const char* path);

// Orders documents by precomputed keys, one vector per document, each key ascending or not.
void sort_by_keys(std::vector<document>& documents, std::vector<std::vector<value>> keys,
                  const std::vector<bool>& ascending);

void match_stage(std::vector<document>& documents, const bson_iter_t* operand, const stage_context& context);
void project_stage(std::vector<document>& documents, const bson_iter_t* operand, const stage_context& context);
void sort_stage(std::vector<document>& documents, const bson_iter_t* operand, const stage_context& context);
void skip_stage(std::vector<document>& documents, const bson_iter_t* operand, const stage_context& context);
void limit_stage(std::vector<document>& documents, const bson_iter_t* operand, const stage_context& context);
void distinct_stage(std::vector<document>& documents, const bson_iter_t* operand, const stage_context& context);
void optimizer_stage(std::vector<document>& documents, const bson_iter_t* operand, const stage_context& context);
void out_stage(std::vector<document>& documents, const bson_iter_t* operand, const stage_context& context);
void unwind_stage(std::vector<document>& documents, const bson_iter_t* operand, const stage_context& context);
void group_stage(std::vector<document>& documents, const bson_iter_t* operand, const stage_context& context);
void window_stage(std::vector<document>& documents, const bson_iter_t* operand, const stage_context& context);
void join_stage(std::vector<document>& documents, const bson_iter_t* operand, const stage_context& context);

}  // namespace standin

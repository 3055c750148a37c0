#pragma once
// The aggregation expression evaluator: what "$project", "$expr" and the stages that compute
// (group keys and accumulator arguments, windows, join conditions) evaluate per document.
// An expression is a field path ("$a.b"), a variable ("$$ROOT", "$$CURRENT", or one bound by
// "$let"/"$map"/"$filter"), {"$literal": v}, a constant, an object or array whose members
// are expressions, or an operator document {"$op": arguments}. An operator it does not
// know fails the command (code 168, InvalidPipelineOperator), never passes through.
#include <bson/bson.h>

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "document.h"
#include "value.h"

namespace standin {

// What an expression may reach beyond the document it is evaluated on.
struct evaluation_context {
    // Runs `pipeline` (a BSON array) over `collection` of the same database: the subquery
    // form {"$query": {"$ns", "$q", "$p"}}. Unset: such an expression fails the command.
    std::function<std::vector<document>(const std::string& collection, const document& pipeline)> run_pipeline;
    // Variables by name without "$$" (ROOT and CURRENT are the document evaluated on).
    std::map<std::string, value, std::less<>> variables;
};

// The value of `expression` (any BSON value) for the document `root`; missing when it
// names a field the document lacks. Throws command_error for an unknown operator or an
// argument the operator refuses.
value evaluate(const bson_iter_t* expression, const bson_t* root, const evaluation_context& context = {});
value evaluate(const value& expression, const bson_t* root, const evaluation_context& context = {});

// Whether `name` ("$add", "$dateToString", ...) is an expression operator the evaluator knows.
bool is_expression_operator(std::string_view name);

// Every operator name it knows, sorted (for the test that walks the printed pipelines).
std::vector<std::string> expression_operators();

}  // namespace standin

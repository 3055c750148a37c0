// The stages the stand-in runs, by name: every stage the translator prints.
#include <algorithm>
#include <numeric>
#include <utility>

#include "bson_read.h"
#include "stages.h"

namespace standin {
namespace {

struct stage_row {
    std::string_view _name;
    stage_function _run;
};

const stage_row stage_rows[] = {
    {"$distinct", distinct_stage}, {"$group", group_stage},     {"$join", join_stage},
    {"$limit", limit_stage},       {"$match", match_stage},     {"$optimizer", optimizer_stage},
    {"$out", out_stage},           {"$project", project_stage}, {"$skip", skip_stage},
    {"$sort", sort_stage},         {"$unwind", unwind_stage},   {"$window", window_stage},
};

}  // namespace

stage_function find_stage(std::string_view name) {
    for (const stage_row& row : stage_rows)
        if (row._name == name) return row._run;
    return nullptr;
}

command_error bad_stage(const std::string& message) { return command_error(40323, "Location40323", message); }

document stage_document(const bson_iter_t* operand, const std::string& stage) {
    if (!BSON_ITER_HOLDS_DOCUMENT(operand)) throw bad_stage(stage + " needs an object");
    return sub_document(operand, stage);
}

value field_value(const bson_t* doc, const char* path) {
    bson_iter_t root, found;
    if (bson_iter_init(&root, doc) && bson_iter_find_descendant(&root, path, &found)) return value(&found);
    return value();
}

void sort_by_keys(std::vector<document>& documents, std::vector<std::vector<value>> keys,
                  const std::vector<bool>& ascending) {
    std::vector<size_t> order(documents.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        for (size_t k = 0; k < ascending.size(); ++k) {
            const value& x = keys[a][k];
            const value& y = keys[b][k];
            int result = x.nullish() && y.nullish() ? 0 : compare(x, y);  // missing sorts as null
            if (result != 0) return ascending[k] ? result < 0 : result > 0;
        }
        return false;
    });
    std::vector<document> sorted;
    sorted.reserve(documents.size());
    for (size_t index : order) sorted.push_back(std::move(documents[index]));
    documents = std::move(sorted);
}

}  // namespace standin

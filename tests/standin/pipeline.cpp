#include "pipeline.h"

#include <algorithm>
#include <string>

#include "bson_read.h"
#include "command_error.h"
#include "filter.h"
#include "projection.h"
#include "value_compare.h"

namespace standin {
namespace {

command_error bad_stage(const std::string& message) { return command_error(40323, "Location40323", message); }

int64_t count_operand(const bson_iter_t* stage, const std::string& name) {
    if (!BSON_ITER_HOLDS_NUMBER(stage) || bson_iter_as_int64(stage) < 0)
        throw bad_stage(name + " needs a non-negative number");
    return bson_iter_as_int64(stage);
}

void run_stage(std::vector<document>& documents, const bson_iter_t* stage) {
    std::string name = bson_iter_key(stage);
    if (name == "$match" || name == "$project" || name == "$sort") {
        if (!BSON_ITER_HOLDS_DOCUMENT(stage)) throw bad_stage(name + " needs an object");
        document operand = sub_document(stage, name);
        if (name == "$match") {
            std::vector<document> kept;
            for (document& item : documents)
                if (matches(item.get(), operand.get())) kept.push_back(std::move(item));
            documents = std::move(kept);
        } else if (name == "$project") {
            for (document& item : documents) item = project(item.get(), operand.get());
        } else {
            sort_documents(documents, operand.get());
        }
    } else if (name == "$skip") {
        skip_and_limit(documents, count_operand(stage, name), 0);
    } else if (name == "$limit") {
        skip_and_limit(documents, 0, count_operand(stage, name));
    }
}

}  // namespace

std::vector<document> run_pipeline(std::vector<document> documents, const bson_t* pipeline) {
    bson_iter_t item;
    bson_iter_init(&item, pipeline);
    while (bson_iter_next(&item)) {
        if (!BSON_ITER_HOLDS_DOCUMENT(&item)) throw bad_stage("a pipeline stage must be an object");
        bson_iter_t stage;
        bson_iter_recurse(&item, &stage);
        if (!bson_iter_next(&stage)) throw bad_stage("a pipeline stage must name an operator");
        run_stage(documents, &stage);
    }
    return documents;
}

bool pipeline_has_stage(const bson_t* pipeline, const std::string& stage) {
    bson_iter_t item;
    bson_iter_init(&item, pipeline);
    while (bson_iter_next(&item)) {
        if (!BSON_ITER_HOLDS_DOCUMENT(&item)) continue;
        document each = sub_document(&item, "pipeline");
        if (first_key(each.get()) == stage) return true;
    }
    return false;
}

void sort_documents(std::vector<document>& documents, const bson_t* order) {
    auto before = [order](const document& a, const document& b) {
        bson_iter_t key;
        bson_iter_init(&key, order);
        while (bson_iter_next(&key)) {
            bson_iter_t root_a, root_b, value_a, value_b;
            bool has_a =
                bson_iter_init(&root_a, a.get()) && bson_iter_find_descendant(&root_a, bson_iter_key(&key), &value_a);
            bool has_b =
                bson_iter_init(&root_b, b.get()) && bson_iter_find_descendant(&root_b, bson_iter_key(&key), &value_b);
            int result = compare_values(has_a ? &value_a : nullptr, has_b ? &value_b : nullptr);
            if (bson_iter_as_int64(&key) < 0) result = -result;
            if (result != 0) return result < 0;
        }
        return false;
    };
    std::stable_sort(documents.begin(), documents.end(), before);
}

void skip_and_limit(std::vector<document>& documents, int64_t skip, int64_t limit) {
    size_t first = std::min(documents.size(), static_cast<size_t>(std::max<int64_t>(skip, 0)));
    documents.erase(documents.begin(), documents.begin() + first);
    if (limit > 0 && static_cast<size_t>(limit) < documents.size()) documents.resize(limit);
}

}  // namespace standin

#include "pipeline.h"

#include <algorithm>
#include <string>

#include "bson_read.h"
#include "stages.h"

namespace standin {

std::vector<document> run_pipeline(std::vector<document> documents, const bson_t* pipeline,
                                   const pipeline_context& context) {
    stage_context stages{context, {}};
    if (context._read)
        stages._evaluation.run_pipeline = [&context](const std::string& collection, const document& inner) {
            return run_pipeline(context._read(collection), inner.get(), context);
        };
    bson_iter_t item;
    bson_iter_init(&item, pipeline);
    while (bson_iter_next(&item)) {
        if (!BSON_ITER_HOLDS_DOCUMENT(&item)) throw bad_stage("a pipeline stage must be an object");
        bson_iter_t stage;
        bson_iter_recurse(&item, &stage);
        if (!bson_iter_next(&stage)) throw bad_stage("a pipeline stage must name an operator");
        const std::string name = bson_iter_key(&stage);
        stage_function run = find_stage(name);
        if (!run) throw command_error(40324, "Location40324", "Unrecognized pipeline stage name: '" + name + "'");
        bson_iter_t extra = stage;
        if (bson_iter_next(&extra)) throw bad_stage("a pipeline stage must hold exactly one field: " + name);
        run(documents, &stage, stages);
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
    std::vector<std::string> paths;
    std::vector<bool> ascending;
    bson_iter_t key;
    bson_iter_init(&key, order);
    while (bson_iter_next(&key)) {
        paths.emplace_back(bson_iter_key(&key));
        ascending.push_back(bson_iter_as_int64(&key) >= 0);
    }
    std::vector<std::vector<value>> keys;
    keys.reserve(documents.size());
    for (const document& item : documents) {
        std::vector<value> row;
        for (const std::string& path : paths) row.push_back(field_value(item.get(), path.c_str()));
        keys.push_back(std::move(row));
    }
    sort_by_keys(documents, std::move(keys), ascending);
}

void skip_and_limit(std::vector<document>& documents, int64_t skip, int64_t limit) {
    size_t first = std::min(documents.size(), static_cast<size_t>(std::max<int64_t>(skip, 0)));
    documents.erase(documents.begin(), documents.begin() + first);
    if (limit > 0 && static_cast<size_t>(limit) < documents.size()) documents.resize(limit);
}

}  // namespace standin

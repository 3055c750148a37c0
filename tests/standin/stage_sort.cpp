// "$sort": {path: 1 or -1, ...}, or {"$orderby": [expression, direction, ...]} for computed keys.
#include <string>

#include "bson_read.h"
#include "stages.h"

namespace standin {
namespace {

bool direction(const bson_iter_t* item) {
    if (!BSON_ITER_HOLDS_NUMBER(item) || (bson_iter_as_int64(item) != 1 && bson_iter_as_int64(item) != -1))
        throw bad_stage("$sort directions are 1 or -1");
    return bson_iter_as_int64(item) > 0;
}

void sort_by_expressions(std::vector<document>& documents, const bson_iter_t* list, const stage_context& context) {
    if (!BSON_ITER_HOLDS_ARRAY(list)) throw bad_stage("$orderby needs an array");
    document items = sub_document(list, "$orderby");
    std::vector<value> expressions;
    std::vector<bool> ascending;
    bson_iter_t item;
    bson_iter_init(&item, items.get());
    while (bson_iter_next(&item)) {
        expressions.emplace_back(&item);
        if (!bson_iter_next(&item)) throw bad_stage("$orderby pairs each expression with a direction");
        ascending.push_back(direction(&item));
    }
    std::vector<std::vector<value>> keys;
    keys.reserve(documents.size());
    for (const document& row : documents) {
        std::vector<value> row_keys;
        for (const value& expression : expressions)
            row_keys.push_back(evaluate(expression, row.get(), context._evaluation));
        keys.push_back(std::move(row_keys));
    }
    sort_by_keys(documents, std::move(keys), ascending);
}

}  // namespace

void sort_stage(std::vector<document>& documents, const bson_iter_t* operand, const stage_context& context) {
    document order = stage_document(operand, "$sort");
    bson_iter_t item;
    if (bson_iter_init_find(&item, order.get(), "$orderby")) {
        if (bson_count_keys(order.get()) != 1) throw bad_stage("$orderby stands alone in $sort");
        sort_by_expressions(documents, &item, context);
        return;
    }
    bson_iter_init(&item, order.get());
    while (bson_iter_next(&item)) {
        if (bson_iter_key(&item)[0] == '$') throw bad_stage(std::string("unknown $sort key ") + bson_iter_key(&item));
        direction(&item);
    }
    sort_documents(documents, order.get());
}

}  // namespace standin

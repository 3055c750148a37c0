// The stages that filter, reshape, cut or write documents one by one: "$match", "$project",
// "$skip", "$limit", "$distinct", "$optimizer" and "$out".
#include <set>
#include <string>

#include "bson_read.h"
#include "filter.h"
#include "projection.h"
#include "stages.h"

namespace standin {
namespace {

int64_t count_operand(const bson_iter_t* operand, const std::string& name) {
    if (!BSON_ITER_HOLDS_NUMBER(operand) || bson_iter_as_int64(operand) < 0)
        throw bad_stage(name + " needs a non-negative number");
    return bson_iter_as_int64(operand);
}

// A row's identity for "$distinct": its members in order, a null member left out, so that
// a null and a missing field (as a projection leaves it) count as the same row.
value distinct_key(const document& row) {
    document key;
    bson_iter_t member;
    bson_iter_init(&member, row.get());
    while (bson_iter_next(&member)) {
        value each(&member);
        if (!each.nullish()) each.append_to(key.get(), bson_iter_key(&member));
    }
    return value::of_document(key.get());
}

struct value_less {
    bool operator()(const value& a, const value& b) const { return compare(a, b) < 0; }
};

}  // namespace

void distinct_documents(std::vector<document>& documents) {
    std::set<value, value_less> seen;
    std::vector<document> kept;
    for (document& row : documents)
        if (seen.insert(distinct_key(row)).second) kept.push_back(std::move(row));
    documents = std::move(kept);
}

void match_stage(std::vector<document>& documents, const bson_iter_t* operand, const stage_context& context) {
    document filter = stage_document(operand, "$match");
    std::vector<document> kept;
    for (document& item : documents)
        if (matches(item.get(), filter.get(), context._evaluation)) kept.push_back(std::move(item));
    documents = std::move(kept);
}

void project_stage(std::vector<document>& documents, const bson_iter_t* operand, const stage_context& context) {
    document arguments = stage_document(operand, "$project");
    for (document& item : documents) item = project(item.get(), arguments.get(), context._evaluation);
}

void skip_stage(std::vector<document>& documents, const bson_iter_t* operand, const stage_context&) {
    skip_and_limit(documents, count_operand(operand, "$skip"), 0);
}

void limit_stage(std::vector<document>& documents, const bson_iter_t* operand, const stage_context&) {
    skip_and_limit(documents, 0, count_operand(operand, "$limit"));
}

// {"$distinct": 2}: the rows without duplicates, each first occurrence kept in place.
void distinct_stage(std::vector<document>& documents, const bson_iter_t* operand, const stage_context&) {
    if (!BSON_ITER_HOLDS_NUMBER(operand) || bson_iter_as_int64(operand) != 2)
        throw bad_stage("$distinct takes the number 2");
    distinct_documents(documents);
}

// {"$optimizer": 0} switches the server's optimizer off; the rows are the same either way.
void optimizer_stage(std::vector<document>&, const bson_iter_t* operand, const stage_context&) {
    if (!BSON_ITER_HOLDS_NUMBER(operand) || (bson_iter_as_int64(operand) != 0 && bson_iter_as_int64(operand) != 1))
        throw bad_stage("$optimizer takes 0 or 1");
}

// {"$out": {"append": collection}} appends the rows to a collection of the same database
// and returns none.
void out_stage(std::vector<document>& documents, const bson_iter_t* operand, const stage_context& context) {
    document arguments = stage_document(operand, "$out");
    bson_iter_t target;
    if (!bson_iter_init_find(&target, arguments.get(), "append") || !BSON_ITER_HOLDS_UTF8(&target) ||
        first_key(arguments.get()) != "append" || bson_count_keys(arguments.get()) != 1)
        throw bad_stage("$out needs {\"append\": collection}");
    if (!context._pipeline._append) throw bad_stage("$out cannot write here");
    context._pipeline._append(bson_iter_utf8(&target, nullptr), std::move(documents));
    documents.clear();
}

}  // namespace standin

#include "filter.h"

#include <string>

#include "bson_read.h"
#include "command_error.h"
#include "value_compare.h"

namespace standin {
namespace {

command_error bad_operator(const std::string& name) {
    return command_error(2, "BadValue", "unknown operator: " + name);
}

bool is_operator_document(const bson_iter_t* condition) {
    if (!BSON_ITER_HOLDS_DOCUMENT(condition)) return false;
    document inner = sub_document(condition, "");
    std::string key = first_key(inner.get());
    return !key.empty() && key[0] == '$';
}

bool in_list(const bson_iter_t* field, const bson_iter_t* list) {
    if (!BSON_ITER_HOLDS_ARRAY(list)) throw command_error(2, "BadValue", "$in needs an array");
    bson_iter_t item;
    bson_iter_recurse(list, &item);
    while (bson_iter_next(&item))
        if (compare_values(field, &item) == 0) return true;
    return false;
}

bool operator_holds(const std::string& op, const bson_iter_t* field, const bson_iter_t* operand) {
    if (op == "$eq") return compare_values(field, operand) == 0;
    if (op == "$ne") return compare_values(field, operand) != 0;
    if (op == "$in") return in_list(field, operand);
    if (op == "$nin") return !in_list(field, operand);
    if (op == "$exists") return (field != nullptr) == bson_iter_as_bool(operand);
    bool comparable = same_bracket(field, operand);
    if (op == "$gt") return comparable && compare_values(field, operand) > 0;
    if (op == "$gte") return comparable && compare_values(field, operand) >= 0;
    if (op == "$lt") return comparable && compare_values(field, operand) < 0;
    if (op == "$lte") return comparable && compare_values(field, operand) <= 0;
    throw bad_operator(op);
}

bool field_matches(const bson_t* doc, const char* path, const bson_iter_t* condition) {
    bson_iter_t root, found;
    const bson_iter_t* field = nullptr;
    if (bson_iter_init(&root, doc) && bson_iter_find_descendant(&root, path, &found)) field = &found;

    if (BSON_ITER_HOLDS_REGEX(condition))
        throw command_error(2, "BadValue", "regular expressions are not supported");
    if (!is_operator_document(condition)) return compare_values(field, condition) == 0;
    bson_iter_t op;
    bson_iter_recurse(condition, &op);
    while (bson_iter_next(&op))
        if (!operator_holds(bson_iter_key(&op), field, &op)) return false;
    return true;
}

bool logical_matches(const bson_t* doc, const std::string& op, const bson_iter_t* operand) {
    if (!BSON_ITER_HOLDS_ARRAY(operand)) throw command_error(2, "BadValue", op + " must be an array");
    bool any = false, all = true;
    bson_iter_t item;
    bson_iter_recurse(operand, &item);
    while (bson_iter_next(&item)) {
        if (!BSON_ITER_HOLDS_DOCUMENT(&item)) throw command_error(2, "BadValue", op + " needs objects");
        document clause = sub_document(&item, op);
        bool hit = matches(doc, clause.get());
        any = any || hit;
        all = all && hit;
    }
    if (op == "$and") return all;
    if (op == "$or") return any;
    return !any;  // $nor
}

}  // namespace

bool matches(const bson_t* doc, const bson_t* filter) {
    bson_iter_t condition;
    bson_iter_init(&condition, filter);
    while (bson_iter_next(&condition)) {
        std::string key = bson_iter_key(&condition);
        bool hit;
        if (key == "$and" || key == "$or" || key == "$nor") hit = logical_matches(doc, key, &condition);
        else if (key[0] == '$') throw bad_operator(key);
        else hit = field_matches(doc, key.c_str(), &condition);
        if (!hit) return false;
    }
    return true;
}

}  // namespace standin

#include "filter.h"

#include <regex.h>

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

// Whether the string field holds a match of `pattern` (POSIX extended syntax); `options`
// may only ask for "i".
bool regex_search(const bson_iter_t* field, const char* pattern, const char* options) {
    int flags = REG_EXTENDED | REG_NOSUB;
    for (const char* c = options ? options : ""; *c; ++c) {
        if (*c != 'i') throw command_error(2, "BadValue", std::string("unsupported regular expression flag ") + *c);
        flags |= REG_ICASE;
    }
    regex_t expression;
    if (regcomp(&expression, pattern, flags) != 0)
        throw command_error(2, "BadValue", std::string("bad regular expression: ") + pattern);
    const bool found = field && BSON_ITER_HOLDS_UTF8(field) &&
                       regexec(&expression, bson_iter_utf8(field, nullptr), 0, nullptr, 0) == 0;
    regfree(&expression);
    return found;
}

// {"$regex": pattern, "$options": flags} with both as strings.
bool regex_operator_holds(const bson_iter_t* field, const bson_iter_t* condition) {
    bson_iter_t pattern, options;
    bson_iter_recurse(condition, &pattern);
    if (!bson_iter_find(&pattern, "$regex") || !BSON_ITER_HOLDS_UTF8(&pattern))
        throw command_error(2, "BadValue", "$regex has to be a string");
    const char* flags = nullptr;
    bson_iter_recurse(condition, &options);
    if (bson_iter_find(&options, "$options")) {
        if (!BSON_ITER_HOLDS_UTF8(&options)) throw command_error(2, "BadValue", "$options has to be a string");
        flags = bson_iter_utf8(&options, nullptr);
    }
    return regex_search(field, bson_iter_utf8(&pattern, nullptr), flags);
}

bool field_matches(const bson_t* doc, const char* path, const bson_iter_t* condition) {
    bson_iter_t root, found;
    const bson_iter_t* field = nullptr;
    if (bson_iter_init(&root, doc) && bson_iter_find_descendant(&root, path, &found)) field = &found;

    if (BSON_ITER_HOLDS_REGEX(condition)) {
        const char* options = nullptr;
        const char* pattern = bson_iter_regex(condition, &options);
        return regex_search(field, pattern, options);
    }
    if (!is_operator_document(condition)) return compare_values(field, condition) == 0;
    bson_iter_t op;
    bson_iter_recurse(condition, &op);
    while (bson_iter_next(&op)) {
        const std::string name = bson_iter_key(&op);
        if (name == "$options") continue;
        if (name == "$regex") {
            if (!regex_operator_holds(field, condition)) return false;
        } else if (!operator_holds(name, field, &op)) {
            return false;
        }
    }
    return true;
}

bool logical_matches(const bson_t* doc, const std::string& op, const bson_iter_t* operand,
                     const evaluation_context& context) {
    if (!BSON_ITER_HOLDS_ARRAY(operand)) throw command_error(2, "BadValue", op + " must be an array");
    bool any = false, all = true;
    bson_iter_t item;
    bson_iter_recurse(operand, &item);
    while (bson_iter_next(&item)) {
        if (!BSON_ITER_HOLDS_DOCUMENT(&item)) throw command_error(2, "BadValue", op + " needs objects");
        document clause = sub_document(&item, op);
        bool hit = matches(doc, clause.get(), context);
        any = any || hit;
        all = all && hit;
    }
    if (op == "$and") return all;
    if (op == "$or") return any;
    return !any;  // $nor
}

}  // namespace

bool matches(const bson_t* doc, const bson_t* filter, const evaluation_context& context) {
    bson_iter_t condition;
    bson_iter_init(&condition, filter);
    while (bson_iter_next(&condition)) {
        std::string key = bson_iter_key(&condition);
        bool hit;
        if (key == "$and" || key == "$or" || key == "$nor")
            hit = logical_matches(doc, key, &condition, context);
        else if (key == "$expr")
            hit = evaluate(&condition, doc, context).truthy();
        else if (key[0] == '$')
            throw bad_operator(key);
        else
            hit = field_matches(doc, key.c_str(), &condition);
        if (!hit) return false;
    }
    return true;
}

}  // namespace standin

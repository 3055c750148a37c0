#include "projection.h"

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "bson_read.h"
#include "command_error.h"

namespace standin {
namespace {

using output_fields = std::vector<std::pair<std::string, bson_iter_t>>;

bool is_flag(const bson_iter_t* value) { return BSON_ITER_HOLDS_NUMBER(value) || BSON_ITER_HOLDS_BOOL(value); }

bool find_path(const bson_t* doc, const std::string& path, bson_iter_t* found) {
    bson_iter_t root;
    return bson_iter_init(&root, doc) && bson_iter_find_descendant(&root, path.c_str(), found);
}

void put(output_fields& out, const std::string& key, const bson_iter_t& value) {
    auto existing = std::find_if(out.begin(), out.end(), [&](const auto& field) { return field.first == key; });
    if (existing != out.end())
        existing->second = value;
    else
        out.emplace_back(key, value);
}

void drop(output_fields& out, const std::string& key) {
    out.erase(std::remove_if(out.begin(), out.end(), [&](const auto& field) { return field.first == key; }), out.end());
}

// The value of a computed field; false when it is a reference to a missing field.
bool evaluate(const bson_t* doc, const bson_iter_t* expression, bson_iter_t* value) {
    if (BSON_ITER_HOLDS_UTF8(expression)) {
        std::string text = bson_iter_utf8(expression, nullptr);
        if (text.rfind("$$", 0) == 0)
            throw command_error(17276, "Location17276", "Use of undefined variable: " + text.substr(2));
        if (!text.empty() && text[0] == '$') return find_path(doc, text.substr(1), value);
    }
    if (BSON_ITER_HOLDS_DOCUMENT(expression)) {
        bson_iter_t inner;
        bson_iter_recurse(expression, &inner);
        if (bson_iter_next(&inner)) {
            std::string name = bson_iter_key(&inner);
            if (name == "$literal") {
                *value = inner;
                return true;
            }
            throw command_error(168, "InvalidPipelineOperator", "Unrecognized expression '" + name + "'");
        }
    }
    *value = *expression;
    return true;
}

bool is_exclusion(const bson_t* projection_doc) {
    bson_iter_t entry;
    bson_iter_init(&entry, projection_doc);
    while (bson_iter_next(&entry)) {
        std::string key = bson_iter_key(&entry);
        if (key == "_id") continue;
        if (!is_flag(&entry) || bson_iter_as_bool(&entry)) return false;
    }
    return true;
}

document project_exclusion(const bson_t* doc, const bson_t* projection_doc) {
    std::set<std::string> dropped;
    bson_iter_t entry;
    bson_iter_init(&entry, projection_doc);
    while (bson_iter_next(&entry)) dropped.insert(bson_iter_key(&entry));
    document out;
    bson_iter_t field;
    bson_iter_init(&field, doc);
    while (bson_iter_next(&field))
        if (!dropped.count(bson_iter_key(&field))) bson_append_iter(out.get(), nullptr, 0, &field);
    return out;
}

}  // namespace

document project(const bson_t* doc, const bson_t* projection_doc) {
    if (is_exclusion(projection_doc)) return project_exclusion(doc, projection_doc);

    output_fields out;
    bson_iter_t value, entry;
    bool keep_id = !bson_iter_init_find(&entry, projection_doc, "_id") || !is_flag(&entry) || bson_iter_as_bool(&entry);
    if (keep_id && bson_iter_init_find(&value, doc, "_id")) put(out, "_id", value);
    if (bson_iter_init_find(&entry, projection_doc, "*") && is_flag(&entry) && bson_iter_as_bool(&entry)) {
        bson_iter_init(&value, doc);
        while (bson_iter_next(&value)) put(out, bson_iter_key(&value), value);
    }

    bson_iter_init(&entry, projection_doc);
    while (bson_iter_next(&entry)) {
        std::string key = bson_iter_key(&entry);
        if (key == "*" || (key == "_id" && is_flag(&entry))) continue;
        if (is_flag(&entry)) {
            if (!bson_iter_as_bool(&entry))
                drop(out, key);
            else if (find_path(doc, key, &value))
                put(out, key, value);
        } else if (evaluate(doc, &entry, &value)) {
            put(out, key, value);
        }
    }

    document result;
    for (const auto& [key, field] : out) bson_append_iter(result.get(), key.c_str(), -1, &field);
    return result;
}

}  // namespace standin

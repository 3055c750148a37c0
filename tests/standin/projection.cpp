#include "projection.h"

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "bson_read.h"
#include "command_error.h"
#include "expression.h"

namespace standin {
namespace {

using output_fields = std::vector<std::pair<std::string, value>>;

bool is_flag(const bson_iter_t* value) { return BSON_ITER_HOLDS_NUMBER(value) || BSON_ITER_HOLDS_BOOL(value); }

bool find_path(const bson_t* doc, const std::string& path, bson_iter_t* found) {
    bson_iter_t root;
    return bson_iter_init(&root, doc) && bson_iter_find_descendant(&root, path.c_str(), found);
}

void put(output_fields& out, const std::string& key, value field_value) {
    auto existing = std::find_if(out.begin(), out.end(), [&](const auto& field) { return field.first == key; });
    if (existing != out.end())
        existing->second = std::move(field_value);
    else
        out.emplace_back(key, std::move(field_value));
}

// A dotted key writes into nested documents, as the server's "$project" does: {"a.b": v}
// gives {a: {b: v}}, beside the other members of `a`; a value that is no document on the way fails.
void put_path(output_fields& out, const std::string& key, value field_value) {
    const auto dot = key.find('.');
    if (dot == std::string::npos) return put(out, key, std::move(field_value));
    const std::string head = key.substr(0, dot);
    output_fields members;
    auto existing = std::find_if(out.begin(), out.end(), [&](const auto& field) { return field.first == head; });
    if (existing != out.end()) {
        if (!existing->second.is_document()) throw command_error(31249, "Location31249", "Path collision at " + key);
        document held = existing->second.as_document();
        bson_iter_t member;
        bson_iter_init(&member, held.get());
        while (bson_iter_next(&member)) members.emplace_back(bson_iter_key(&member), value(&member));
    }
    put_path(members, key.substr(dot + 1), std::move(field_value));
    document nested;
    for (const auto& [name, member] : members) member.append_to(nested.get(), name);
    put(out, head, value::of_document(nested.get()));
}

// The server refuses a projection that names a path and a path below it ("a" and "a.b").
void check_collisions(const bson_t* projection_doc) {
    std::vector<std::string> keys;
    bson_iter_t entry;
    bson_iter_init(&entry, projection_doc);
    while (bson_iter_next(&entry)) keys.emplace_back(bson_iter_key(&entry));
    for (const std::string& a : keys) {
        for (const std::string& b : keys) {
            if (b.size() > a.size() && b.compare(0, a.size(), a) == 0 && b[a.size()] == '.')
                throw command_error(31250, "Location31250", "Path collision at " + b);
        }
    }
}

void drop(output_fields& out, const std::string& key) {
    out.erase(std::remove_if(out.begin(), out.end(), [&](const auto& field) { return field.first == key; }), out.end());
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

document project(const bson_t* doc, const bson_t* projection_doc, const evaluation_context& context) {
    if (is_exclusion(projection_doc)) return project_exclusion(doc, projection_doc);

    check_collisions(projection_doc);
    output_fields out;
    bson_iter_t member, entry;
    bool keep_id = !bson_iter_init_find(&entry, projection_doc, "_id") || !is_flag(&entry) || bson_iter_as_bool(&entry);
    if (keep_id && bson_iter_init_find(&member, doc, "_id")) put(out, "_id", value(&member));
    if (bson_iter_init_find(&entry, projection_doc, "*") && is_flag(&entry) && bson_iter_as_bool(&entry)) {
        bson_iter_init(&member, doc);
        while (bson_iter_next(&member)) put(out, bson_iter_key(&member), value(&member));
    }

    bson_iter_init(&entry, projection_doc);
    while (bson_iter_next(&entry)) {
        std::string key = bson_iter_key(&entry);
        if (key == "*" || (key == "_id" && is_flag(&entry))) continue;
        if (is_flag(&entry)) {
            if (!bson_iter_as_bool(&entry))
                drop(out, key);
            else if (find_path(doc, key, &member))
                put_path(out, key, value(&member));
        } else {
            standin::value computed = evaluate(&entry, doc, context);
            if (!computed.missing()) put_path(out, key, std::move(computed));
        }
    }

    document result;
    for (const auto& [key, field] : out) field.append_to(result.get(), key);
    return result;
}

}  // namespace standin

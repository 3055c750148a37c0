// "$unwind": one document per element of an array field. Forms: "$path";
// {"field": "$path", "$elemMatch": conditions}, which keeps only the elements that match;
// {"path": "$path", "preserveNullAndEmptyArrays": flag}. A document whose field is missing,
// null or an empty array is dropped unless preserved; a field that is no array counts as
// an array of that one value.
#include <string>
#include <string_view>

#include "bson_read.h"
#include "filter.h"
#include "stages.h"

namespace standin {
namespace {

struct unwind_options {
    std::string _path;
    document _elem_match;
    bool _has_elem_match = false;
    bool _preserve = false;
};

std::string field_path(const bson_iter_t* item) {
    std::string text = BSON_ITER_HOLDS_UTF8(item) ? bson_iter_utf8(item, nullptr) : "";
    if (text.size() < 2 || text[0] != '$' || text[1] == '$')
        throw bad_stage("$unwind needs a field path beginning with '$'");
    return text.substr(1);
}

unwind_options read_options(const bson_iter_t* operand) {
    unwind_options options;
    if (!BSON_ITER_HOLDS_DOCUMENT(operand)) {
        options._path = field_path(operand);
        return options;
    }
    document body = sub_document(operand, "$unwind");
    bson_iter_t member;
    bson_iter_init(&member, body.get());
    while (bson_iter_next(&member)) {
        const std::string key = bson_iter_key(&member);
        if (key == "field" || key == "path") {
            options._path = field_path(&member);
        } else if (key == "$elemMatch" && BSON_ITER_HOLDS_DOCUMENT(&member)) {
            options._elem_match = sub_document(&member, key);
            options._has_elem_match = true;
        } else if (key == "preserveNullAndEmptyArrays" && BSON_ITER_HOLDS_BOOL(&member)) {
            options._preserve = bson_iter_bool(&member);
        } else {
            throw bad_stage("$unwind does not take " + key);
        }
    }
    if (options._path.empty()) throw bad_stage("$unwind needs a field");
    return options;
}

// `doc` with the value at `path` replaced by `element`.
document with_value_at(const bson_t* doc, std::string_view path, const value& element) {
    size_t dot = path.find('.');
    const std::string head(path.substr(0, dot));
    document out;
    bson_iter_t member;
    bson_iter_init(&member, doc);
    while (bson_iter_next(&member)) {
        if (head != bson_iter_key(&member)) {
            bson_append_iter(out.get(), nullptr, 0, &member);
        } else if (dot == std::string_view::npos) {
            element.append_to(out.get(), head);
        } else {
            document inner = sub_document(&member, head);
            document replaced = with_value_at(inner.get(), path.substr(dot + 1), element);
            BSON_APPEND_DOCUMENT(out.get(), head.c_str(), replaced.get());
        }
    }
    return out;
}

// Conditions on an element: on its fields for a document, or operators on the value itself.
bool element_matches(const value& element, const bson_t* conditions, const stage_context& context) {
    const std::string first = first_key(conditions);
    const bool on_value =
        !first.empty() && first[0] == '$' && first != "$and" && first != "$or" && first != "$nor" && first != "$expr";
    if (on_value) {
        document wrapped, filter;
        element.append_to(wrapped.get(), "v");
        BSON_APPEND_DOCUMENT(filter.get(), "v", conditions);
        return matches(wrapped.get(), filter.get(), context._evaluation);
    }
    if (!element.is_document()) return false;
    document fields = element.as_document();
    return matches(fields.get(), conditions, context._evaluation);
}

}  // namespace

void unwind_stage(std::vector<document>& documents, const bson_iter_t* operand, const stage_context& context) {
    const unwind_options options = read_options(operand);
    std::vector<document> out;
    for (document& row : documents) {
        value field = field_value(row.get(), options._path.c_str());
        if (field.nullish() || (field.is_array() && bson_count_keys(field.as_document().get()) == 0)) {
            if (options._preserve) out.push_back(std::move(row));
            continue;
        }
        std::vector<value> elements;
        if (field.is_array()) {
            document array = field.as_document();
            bson_iter_t item;
            bson_iter_init(&item, array.get());
            while (bson_iter_next(&item)) elements.emplace_back(&item);
        } else {
            elements.push_back(field);
        }
        for (const value& element : elements)
            if (!options._has_elem_match || element_matches(element, options._elem_match.get(), context))
                out.push_back(with_value_at(row.get(), options._path, element));
    }
    documents = std::move(out);
}

}  // namespace standin

#include "bson_read.h"

#include <stdexcept>

namespace standin {
namespace {

bool find(const bson_t* doc, const char* path, bson_iter_t* found) {
    bson_iter_t iter;
    return bson_iter_init(&iter, doc) && bson_iter_find_descendant(&iter, path, found);
}

}  // namespace

document sub_document(const bson_iter_t* iter, const std::string& what) {
    if (!BSON_ITER_HOLDS_DOCUMENT(iter) && !BSON_ITER_HOLDS_ARRAY(iter))
        throw std::runtime_error("\"" + what + "\" must be an object or an array");
    uint32_t length = 0;
    const uint8_t* data = nullptr;
    if (BSON_ITER_HOLDS_DOCUMENT(iter))
        bson_iter_document(iter, &length, &data);
    else
        bson_iter_array(iter, &length, &data);
    return document::adopt(bson_new_from_data(data, length));
}

std::vector<document> array_documents(const bson_iter_t* iter, const std::string& what) {
    if (!BSON_ITER_HOLDS_ARRAY(iter)) throw std::runtime_error("\"" + what + "\" must be an array");
    document array = sub_document(iter, what);
    std::vector<document> result;
    bson_iter_t item;
    bson_iter_init(&item, array.get());
    while (bson_iter_next(&item)) {
        if (!BSON_ITER_HOLDS_DOCUMENT(&item)) throw std::runtime_error("\"" + what + "\" must hold only objects");
        result.push_back(sub_document(&item, what));
    }
    return result;
}

std::string string_field(const bson_t* doc, const char* path, const std::string& fallback) {
    bson_iter_t iter;
    if (!find(doc, path, &iter) || !BSON_ITER_HOLDS_UTF8(&iter)) return fallback;
    uint32_t length = 0;
    const char* text = bson_iter_utf8(&iter, &length);
    return std::string(text, length);
}

int64_t int_field(const bson_t* doc, const char* path, int64_t fallback) {
    bson_iter_t iter;
    if (!find(doc, path, &iter) || !BSON_ITER_HOLDS_NUMBER(&iter)) return fallback;
    return bson_iter_as_int64(&iter);
}

bool bool_field(const bson_t* doc, const char* path, bool fallback) {
    bson_iter_t iter;
    if (!find(doc, path, &iter)) return fallback;
    return bson_iter_as_bool(&iter);
}

document document_field(const bson_t* doc, const char* path) {
    bson_iter_t iter;
    if (!find(doc, path, &iter) || !(BSON_ITER_HOLDS_DOCUMENT(&iter) || BSON_ITER_HOLDS_ARRAY(&iter)))
        return document();
    return sub_document(&iter, path);
}

std::string first_key(const bson_t* doc) {
    bson_iter_t iter;
    if (!bson_iter_init(&iter, doc) || !bson_iter_next(&iter)) return "";
    return bson_iter_key(&iter);
}

void append_array_document(bson_t* array, uint32_t index, const bson_t* value) {
    char buffer[16];
    const char* key;
    size_t length = bson_uint32_to_string(index, &key, buffer, sizeof buffer);
    bson_append_document(array, key, static_cast<int>(length), value);
}

}  // namespace standin

/*
 * Parsing goes through adopt, which puts libbson's pointer into a document that will destroy it,
 * and serialising copies libbson's text before freeing it.
 */
#include "document.h"

#include <stdexcept>

namespace standin {

document document::adopt(bson_t* owned) {
    if (!owned) throw std::runtime_error("invalid BSON document");
    document result;
    // The default constructor has already allocated an empty bson_t, which would leak if its
    // pointer were merely overwritten.
    bson_destroy(result._bson);
    result._bson = owned;
    return result;
}

document document::from_json(const std::string& json) {
    bson_error_t error;
    bson_t* parsed =
        bson_new_from_json(reinterpret_cast<const uint8_t*>(json.data()), static_cast<ssize_t>(json.size()), &error);
    if (!parsed) throw std::runtime_error(std::string("bad JSON: ") + error.message);
    return adopt(parsed);
}

std::string document::to_json() const {
    size_t length = 0;
    char* text = bson_as_canonical_extended_json(_bson, &length);
    std::string result(text ? text : "", text ? length : 0);
    bson_free(text);
    return result;
}

}  // namespace standin

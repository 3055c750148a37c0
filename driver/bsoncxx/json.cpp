/*
 * Lays a non-owning bson_t over the view's bytes, lets libbson write the JSON form chosen by mode,
 * and returns the text as a std::string.
 */
#include "bsoncxx/json.h"

#include <bson/bson.h>

#include "bsoncxx/exception.h"

namespace bsoncxx {

std::string to_json(document::view view, ExtendedJsonMode mode) {
    bson_t doc;
    if (!bson_init_static(&doc, view.data(), view.length())) {
        throw exception("the bytes are no BSON document");
    }
    size_t length = 0;
    char* text = nullptr;
    switch (mode) {
        case ExtendedJsonMode::k_legacy: text = bson_as_json(&doc, &length); break;
        case ExtendedJsonMode::k_relaxed: text = bson_as_relaxed_extended_json(&doc, &length); break;
        case ExtendedJsonMode::k_canonical: text = bson_as_canonical_extended_json(&doc, &length); break;
    }
    if (text == nullptr) {
        throw exception("the document cannot be written as JSON");
    }
    std::string result(text, length);
    // libbson allocated this buffer, so bson_free must release it, and only once result holds its
    // own copy.
    bson_free(text);
    return result;
}

}  // namespace bsoncxx

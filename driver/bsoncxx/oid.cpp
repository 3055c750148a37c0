/*
 * Creates object ids and converts them to and from hexadecimal text, copying the 12 bytes between
 * the class's array and libbson's bson_oid_t.
 */
#include "bsoncxx/oid.h"

#include <bson/bson.h>

#include <cstring>

#include "bsoncxx/exception.h"

namespace bsoncxx {

oid::oid() {
    bson_oid_t id;
    bson_oid_init(&id, nullptr);
    std::memcpy(_bytes.data(), id.bytes, _bytes.size());
}

oid::oid(std::string_view hex) {
    // The parser reads a NUL-terminated string, which a string_view need not be, so the digits are
    // copied first.
    const std::string text(hex);
    if (text.size() != 24 || !bson_oid_is_valid(text.c_str(), text.size())) {
        throw exception("an object id needs 24 hexadecimal digits");
    }
    bson_oid_t id;
    bson_oid_init_from_string(&id, text.c_str());
    std::memcpy(_bytes.data(), id.bytes, _bytes.size());
}

oid oid::from_bytes(const std::uint8_t* bytes) {
    oid id{raw_tag{}};
    std::memcpy(id._bytes.data(), bytes, id._bytes.size());
    return id;
}

std::string oid::to_string() const {
    bson_oid_t id;
    std::memcpy(id.bytes, _bytes.data(), _bytes.size());
    // 24 digits and the closing NUL.
    char text[25];
    bson_oid_to_string(&id, text);
    return text;
}

}  // namespace bsoncxx

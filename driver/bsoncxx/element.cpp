/*
 * Reads the typed value under a libbson iterator. The typed getters first pass through expect,
 * which throws for an invalid element or another type, and only then call the matching libbson
 * function, so no numeric conversion takes place: an int32 member read with get_int64 throws.
 * Strings, binaries and nested documents come back as pointers into the document's own bytes,
 * which must outlive them. The subscript operators instead answer a mismatch with an invalid
 * element.
 */
#include "bsoncxx/element.h"

#include "bsoncxx/exception.h"
#include "bsoncxx/types.h"
#include "bsoncxx/value.h"

namespace bsoncxx {
namespace document {

void element::refuse_invalid() { throw exception("the element does not exist"); }

// Runs only after expect has called type(), so the element is known to be valid and key() cannot
// throw in its place.
void element::refuse_type(bsoncxx::type t) const {
    throw exception("element \"" + std::string(key()) + "\" is of type " + to_string(type()) + ", not " + to_string(t));
}

types::b_double element::get_double() const {
    expect(type::k_double);
    return types::b_double{bson_iter_double(&_iter)};
}

types::b_utf8 element::get_utf8() const {
    expect(type::k_utf8);
    uint32_t length = 0;
    const char* text = bson_iter_utf8(&_iter, &length);
    // Built from the stored length, so text containing a NUL character is kept whole.
    return types::b_utf8(std::string_view(text, length));
}

types::b_document element::get_document() const {
    expect(type::k_document);
    uint32_t length = 0;
    const uint8_t* data = nullptr;
    bson_iter_document(&_iter, &length, &data);
    // The view constructor checks the nested length header and closing NUL, so malformed nested
    // bytes throw here.
    return types::b_document{document::view(data, length)};
}

types::b_array element::get_array() const {
    expect(type::k_array);
    uint32_t length = 0;
    const uint8_t* data = nullptr;
    bson_iter_array(&_iter, &length, &data);
    return types::b_array{array::view(data, length)};
}

types::b_binary element::get_binary() const {
    expect(type::k_binary);
    bson_subtype_t sub_type = BSON_SUBTYPE_BINARY;
    uint32_t length = 0;
    const uint8_t* data = nullptr;
    bson_iter_binary(&_iter, &sub_type, &length, &data);
    return types::b_binary{static_cast<binary_sub_type>(sub_type), length, data};
}

types::b_undefined element::get_undefined() const {
    expect(type::k_undefined);
    return {};
}

types::b_oid element::get_oid() const {
    expect(type::k_oid);
    return types::b_oid{oid::from_bytes(bson_iter_oid(&_iter)->bytes)};
}

types::b_bool element::get_bool() const {
    expect(type::k_bool);
    return types::b_bool{bson_iter_bool(&_iter)};
}

types::b_date element::get_date() const {
    expect(type::k_date);
    return types::b_date(std::chrono::milliseconds(bson_iter_date_time(&_iter)));
}

types::b_null element::get_null() const {
    expect(type::k_null);
    return {};
}

types::b_regex element::get_regex() const {
    expect(type::k_regex);
    const char* options = nullptr;
    const char* regex = bson_iter_regex(&_iter, &options);
    // BSON stores the pattern and the options as NUL-terminated strings without a length, so
    // neither can contain a NUL.
    return types::b_regex(regex, options);
}

types::b_dbpointer element::get_dbpointer() const {
    expect(type::k_dbpointer);
    uint32_t length = 0;
    const char* collection = nullptr;
    const bson_oid_t* id = nullptr;
    bson_iter_dbpointer(&_iter, &length, &collection, &id);
    return types::b_dbpointer{std::string_view(collection, length), oid::from_bytes(id->bytes)};
}

types::b_code element::get_code() const {
    expect(type::k_code);
    uint32_t length = 0;
    const char* code = bson_iter_code(&_iter, &length);
    return types::b_code(std::string_view(code, length));
}

types::b_symbol element::get_symbol() const {
    expect(type::k_symbol);
    uint32_t length = 0;
    const char* symbol = bson_iter_symbol(&_iter, &length);
    return types::b_symbol(std::string_view(symbol, length));
}

types::b_codewscope element::get_codewscope() const {
    expect(type::k_codewscope);
    uint32_t length = 0;
    uint32_t scope_length = 0;
    const uint8_t* scope = nullptr;
    const char* code = bson_iter_codewscope(&_iter, &length, &scope_length, &scope);
    return types::b_codewscope{std::string_view(code, length), document::view(scope, scope_length)};
}

types::b_int32 element::get_int32() const {
    expect(type::k_int32);
    return types::b_int32{bson_iter_int32(&_iter)};
}

types::b_timestamp element::get_timestamp() const {
    expect(type::k_timestamp);
    uint32_t timestamp = 0;
    uint32_t increment = 0;
    bson_iter_timestamp(&_iter, &timestamp, &increment);
    // libbson reports the timestamp before the increment, while b_timestamp is filled the other
    // way round: timestamp 100 with increment 7 becomes {7, 100}.
    return types::b_timestamp{increment, timestamp};
}

types::b_int64 element::get_int64() const {
    expect(type::k_int64);
    return types::b_int64{bson_iter_int64(&_iter)};
}

types::b_decimal128 element::get_decimal128() const {
    expect(type::k_decimal128);
    bson_decimal128_t dec;
    bson_iter_decimal128(&_iter, &dec);
    return types::b_decimal128{decimal128(dec.high, dec.low)};
}

types::b_maxkey element::get_maxkey() const {
    expect(type::k_maxkey);
    return {};
}

types::b_minkey element::get_minkey() const {
    expect(type::k_minkey);
    return {};
}

types::value element::get_value() const {
    type();  // refuses an invalid element
    // bson_iter_value writes its result into the iterator it is given, so a local copy keeps this
    // method const. The pointer it returns leads into that copy and must be used before the
    // function returns.
    bson_iter_t iter = _iter;
    return types::value(*bson_iter_value(&iter));
}

element element::operator[](std::string_view key) const {
    // Testing _valid first keeps type() from throwing, so a chain such as e["a"]["b"] with "a"
    // absent yields an invalid element, and the exception comes only when its value is read.
    if (!_valid || type() != type::k_document) {
        return element();
    }
    // The temporary view dies here, but the element found points at the document's bytes and stays
    // usable.
    return get_document().value[key];
}

element element::operator[](std::uint32_t index) const {
    if (!_valid || type() != type::k_array) {
        return element();
    }
    // Counts from zero by walking the array, so index 2 takes two steps; past the end the result
    // is an invalid element.
    return get_array().value[index];
}

}  // namespace document
}  // namespace bsoncxx

/*
 * Stores any BSON value in a libbson bson_value_t. Each constructor fills a temporary that points
 * at the caller's bytes, then bson_value_copy makes the deep copy kept in _value; the destructor
 * releases it. Getters go the other way: expect() checks the type, then the matching union member
 * is wrapped in its b_* struct. Copies duplicate the buffers, while moves hand them over and leave
 * null behind.
 */
#include "bsoncxx/value.h"

#include <cstring>
#include <string>

#include "bsoncxx/exception.h"

namespace bsoncxx {
namespace types {

namespace {

// A libbson value of type `t` that borrows its bytes; the constructors copy it at once.
bson_value_t borrowed(bson_type_t t) {
    bson_value_t v;
    // Clears the whole union, so fields a constructor does not set are zero instead of leftover
    // stack bytes.
    std::memset(&v, 0, sizeof v);
    v.value_type = t;
    return v;
}

// libbson's fields are non-const, but bson_value_copy only reads through them, so the cast leads
// to no write. The text need not end in NUL, since callers store its length beside the pointer.
char* borrow(std::string_view text) { return const_cast<char*>(text.data()); }

// libbson copies C strings only up to their NUL.
std::string c_string(std::string_view text) {
    // A pattern of the three characters a, NUL, b would otherwise be stored as just "a" and match
    // different text.
    if (text.find('\0') != std::string_view::npos) {
        throw exception("a regular expression or its options hold a NUL character");
    }
    // The std::string also supplies the closing NUL that a string_view does not promise.
    return std::string(text);
}

}  // namespace

// bson_value_copy overwrites its target without freeing it, so it may only be aimed at storage
// that owns nothing, such as the still unset _value here. The caller keeps ownership of v.
value::value(const bson_value_t& v) { bson_value_copy(&v, &_value); }

value::value(b_double v) {
    bson_value_t b = borrowed(BSON_TYPE_DOUBLE);
    b.value.v_double = v.value;
    bson_value_copy(&b, &_value);
}

// Pointer and length go together, so text with a NUL inside is kept whole, unlike in a regular
// expression.
value::value(b_utf8 v) {
    bson_value_t b = borrowed(BSON_TYPE_UTF8);
    b.value.v_utf8.str = borrow(v.value);
    b.value.v_utf8.len = static_cast<uint32_t>(v.value.size());
    bson_value_copy(&b, &_value);
}

value::value(b_document v) {
    bson_value_t b = borrowed(BSON_TYPE_DOCUMENT);
    b.value.v_doc.data = const_cast<uint8_t*>(v.value.data());
    b.value.v_doc.data_len = static_cast<uint32_t>(v.value.length());
    bson_value_copy(&b, &_value);
}

// Shares v_doc with documents, because BSON lays out an array as a document with the keys "0", "1"
// and so on. The type tag alone tells them apart.
value::value(b_array v) {
    bson_value_t b = borrowed(BSON_TYPE_ARRAY);
    b.value.v_doc.data = const_cast<uint8_t*>(v.value.data());
    b.value.v_doc.data_len = static_cast<uint32_t>(v.value.length());
    bson_value_copy(&b, &_value);
}

// The subtype passes through as a number, so one without an enumerator survives a round trip
// through get_binary().
value::value(b_binary v) {
    bson_value_t b = borrowed(BSON_TYPE_BINARY);
    b.value.v_binary.subtype = static_cast<bson_subtype_t>(v.sub_type);
    b.value.v_binary.data = const_cast<uint8_t*>(v.bytes);
    b.value.v_binary.data_len = v.size;
    bson_value_copy(&b, &_value);
}

value::value(b_undefined) {
    const bson_value_t b = borrowed(BSON_TYPE_UNDEFINED);
    bson_value_copy(&b, &_value);
}

// The 12 bytes sit inside the union itself, so this kind needs no separate buffer.
value::value(b_oid v) {
    bson_value_t b = borrowed(BSON_TYPE_OID);
    std::memcpy(b.value.v_oid.bytes, v.value.bytes(), 12);
    bson_value_copy(&b, &_value);
}

value::value(b_bool v) {
    bson_value_t b = borrowed(BSON_TYPE_BOOL);
    b.value.v_bool = v.value;
    bson_value_copy(&b, &_value);
}

value::value(b_date v) {
    bson_value_t b = borrowed(BSON_TYPE_DATE_TIME);
    b.value.v_datetime = v.to_int64();
    bson_value_copy(&b, &_value);
}

value::value(b_null) {
    const bson_value_t b = borrowed(BSON_TYPE_NULL);
    bson_value_copy(&b, &_value);
}

// libbson's regex member has no length fields, hence the C strings. Both locals must live until
// bson_value_copy has read them. A throw from c_string leaves nothing to release, as _value has
// not been filled yet.
value::value(b_regex v) {
    const std::string regex = c_string(v.regex);
    const std::string options = c_string(v.options);
    bson_value_t b = borrowed(BSON_TYPE_REGEX);
    b.value.v_regex.regex = const_cast<char*>(regex.c_str());
    b.value.v_regex.options = const_cast<char*>(options.c_str());
    bson_value_copy(&b, &_value);
}

value::value(b_dbpointer v) {
    bson_value_t b = borrowed(BSON_TYPE_DBPOINTER);
    b.value.v_dbpointer.collection = borrow(v.collection);
    b.value.v_dbpointer.collection_len = static_cast<uint32_t>(v.collection.size());
    std::memcpy(b.value.v_dbpointer.oid.bytes, v.value.bytes(), 12);
    bson_value_copy(&b, &_value);
}

value::value(b_code v) {
    bson_value_t b = borrowed(BSON_TYPE_CODE);
    b.value.v_code.code = borrow(v.code);
    b.value.v_code.code_len = static_cast<uint32_t>(v.code.size());
    bson_value_copy(&b, &_value);
}

value::value(b_symbol v) {
    bson_value_t b = borrowed(BSON_TYPE_SYMBOL);
    b.value.v_symbol.symbol = borrow(v.symbol);
    b.value.v_symbol.len = static_cast<uint32_t>(v.symbol.size());
    bson_value_copy(&b, &_value);
}

// Two separate buffers are copied, the code text and the bytes of the scope document, each with
// its own length.
value::value(b_codewscope v) {
    bson_value_t b = borrowed(BSON_TYPE_CODEWSCOPE);
    b.value.v_codewscope.code = borrow(v.code);
    b.value.v_codewscope.code_len = static_cast<uint32_t>(v.code.size());
    b.value.v_codewscope.scope_data = const_cast<uint8_t*>(v.scope.data());
    b.value.v_codewscope.scope_len = static_cast<uint32_t>(v.scope.length());
    bson_value_copy(&b, &_value);
}

value::value(b_int32 v) {
    bson_value_t b = borrowed(BSON_TYPE_INT32);
    b.value.v_int32 = v.value;
    bson_value_copy(&b, &_value);
}

value::value(b_timestamp v) {
    bson_value_t b = borrowed(BSON_TYPE_TIMESTAMP);
    b.value.v_timestamp.timestamp = v.timestamp;
    b.value.v_timestamp.increment = v.increment;
    bson_value_copy(&b, &_value);
}

value::value(b_int64 v) {
    bson_value_t b = borrowed(BSON_TYPE_INT64);
    b.value.v_int64 = v.value;
    bson_value_copy(&b, &_value);
}

// The 128 bits travel as two 64-bit halves, which get_decimal128() puts together again.
value::value(b_decimal128 v) {
    bson_value_t b = borrowed(BSON_TYPE_DECIMAL128);
    b.value.v_decimal128.high = v.value.high();
    b.value.v_decimal128.low = v.value.low();
    bson_value_copy(&b, &_value);
}

value::value(b_maxkey) {
    const bson_value_t b = borrowed(BSON_TYPE_MAXKEY);
    bson_value_copy(&b, &_value);
}

value::value(b_minkey) {
    const bson_value_t b = borrowed(BSON_TYPE_MINKEY);
    bson_value_copy(&b, &_value);
}

value::value(const value& other) { bson_value_copy(&other._value, &_value); }

// The new copy is finished before the old buffers are released. The struct assignment then passes
// ownership to _value; the local has no destructor, so nothing is freed twice.
value& value::operator=(const value& other) {
    if (this != &other) {
        bson_value_t copy;
        bson_value_copy(&other._value, &copy);
        bson_value_destroy(&_value);
        _value = copy;
    }
    return *this;
}

// A moved-from value is left as null, which owns nothing.
value::value(value&& other) noexcept : _value(other._value) { other._value = borrowed(BSON_TYPE_NULL); }

// Releases the old buffers, then takes over the other's pointers. Resetting the source to null
// stops both destructors from freeing the same memory, and the self check is needed because
// destroying first would lose the data.
value& value::operator=(value&& other) noexcept {
    if (this != &other) {
        bson_value_destroy(&_value);
        _value = other._value;
        other._value = borrowed(BSON_TYPE_NULL);
    }
    return *this;
}

value::~value() { bson_value_destroy(&_value); }

// Guards the getters, since reading a union member other than the stored one would misread its
// bytes. The match is exact, with no numeric widening: get_int64() on an int32 throws "value is of
// type int32, not int64".
void value::expect(bsoncxx::type t) const {
    if (type() != t) {
        throw exception("value is of type " + to_string(type()) + ", not " + to_string(t));
    }
}

b_double value::get_double() const {
    expect(type::k_double);
    return b_double{_value.value.v_double};
}

// The view's length comes from the stored field, not from a search for NUL.
b_utf8 value::get_utf8() const {
    expect(type::k_utf8);
    return b_utf8(std::string_view(_value.value.v_utf8.str, _value.value.v_utf8.len));
}

b_document value::get_document() const {
    expect(type::k_document);
    return b_document{document::view(_value.value.v_doc.data, _value.value.v_doc.data_len)};
}

b_array value::get_array() const {
    expect(type::k_array);
    return b_array{array::view(_value.value.v_doc.data, _value.value.v_doc.data_len)};
}

b_binary value::get_binary() const {
    expect(type::k_binary);
    return b_binary{static_cast<binary_sub_type>(_value.value.v_binary.subtype), _value.value.v_binary.data_len,
                    _value.value.v_binary.data};
}

// With no data to return, the call amounts to a type check.
b_undefined value::get_undefined() const {
    expect(type::k_undefined);
    return {};
}

// Returns a copy of the 12 bytes, so the result may outlive this value.
b_oid value::get_oid() const {
    expect(type::k_oid);
    return b_oid{oid::from_bytes(_value.value.v_oid.bytes)};
}

b_bool value::get_bool() const {
    expect(type::k_bool);
    return b_bool{_value.value.v_bool};
}

b_date value::get_date() const {
    expect(type::k_date);
    return b_date(std::chrono::milliseconds(_value.value.v_datetime));
}

b_null value::get_null() const {
    expect(type::k_null);
    return {};
}

// Here the lengths are found by scanning to the NUL, which fits because both parts are stored as C
// strings.
b_regex value::get_regex() const {
    expect(type::k_regex);
    return b_regex(_value.value.v_regex.regex, _value.value.v_regex.options);
}

b_dbpointer value::get_dbpointer() const {
    expect(type::k_dbpointer);
    return b_dbpointer{std::string_view(_value.value.v_dbpointer.collection, _value.value.v_dbpointer.collection_len),
                       oid::from_bytes(_value.value.v_dbpointer.oid.bytes)};
}

b_code value::get_code() const {
    expect(type::k_code);
    return b_code(std::string_view(_value.value.v_code.code, _value.value.v_code.code_len));
}

b_symbol value::get_symbol() const {
    expect(type::k_symbol);
    return b_symbol(std::string_view(_value.value.v_symbol.symbol, _value.value.v_symbol.len));
}

b_codewscope value::get_codewscope() const {
    expect(type::k_codewscope);
    const auto& c = _value.value.v_codewscope;
    return b_codewscope{std::string_view(c.code, c.code_len), document::view(c.scope_data, c.scope_len)};
}

b_int32 value::get_int32() const {
    expect(type::k_int32);
    return b_int32{_value.value.v_int32};
}

b_timestamp value::get_timestamp() const {
    expect(type::k_timestamp);
    // The order follows the fields of b_timestamp, increment first; swapping the two would still
    // compile.
    return b_timestamp{_value.value.v_timestamp.increment, _value.value.v_timestamp.timestamp};
}

b_int64 value::get_int64() const {
    expect(type::k_int64);
    return b_int64{_value.value.v_int64};
}

b_decimal128 value::get_decimal128() const {
    expect(type::k_decimal128);
    return b_decimal128{decimal128(_value.value.v_decimal128.high, _value.value.v_decimal128.low)};
}

b_maxkey value::get_maxkey() const {
    expect(type::k_maxkey);
    return {};
}

b_minkey value::get_minkey() const {
    expect(type::k_minkey);
    return {};
}

}  // namespace types
}  // namespace bsoncxx

#pragma once
// One member of a document or array view: its key, its type and its value. An element does
// not own the bytes it reads; it is valid while the document it came from lives.
#include <bson/bson.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace bsoncxx {

enum class type : std::uint8_t;

namespace types {
struct b_double;
struct b_utf8;
struct b_document;
struct b_array;
struct b_binary;
struct b_undefined;
struct b_oid;
struct b_bool;
struct b_date;
struct b_null;
struct b_regex;
struct b_dbpointer;
struct b_code;
struct b_symbol;
struct b_codewscope;
struct b_int32;
struct b_timestamp;
struct b_int64;
struct b_decimal128;
struct b_maxkey;
struct b_minkey;
class value;
}  // namespace types

namespace document {

class element {
public:
    // An invalid element: what a failed lookup gives.
    element() = default;
    // The member `iter` stands on.
    explicit element(const bson_iter_t& iter) : _iter(iter), _valid(true) {}
    // The first member of the document in `length` bytes at `data`; invalid when it has none.
    element(const std::uint8_t* data, std::size_t length)
        : _valid(bson_iter_init_from_data(&_iter, data, length) && bson_iter_next(&_iter)) {}

    explicit operator bool() const { return _valid; }

    std::string_view key() const {
        if (!_valid) refuse_invalid();
        return std::string_view(bson_iter_key_unsafe(&_iter), bson_iter_key_len(&_iter));
    }
    bsoncxx::type type() const {
        if (!_valid) {
            refuse_invalid();
        }
        return static_cast<bsoncxx::type>(bson_iter_type_unsafe(&_iter));
    }

    // Each accessor throws bsoncxx::exception when the element is invalid or of another type.
    types::b_double get_double() const;
    types::b_utf8 get_utf8() const;
    types::b_document get_document() const;
    types::b_array get_array() const;
    types::b_binary get_binary() const;
    types::b_undefined get_undefined() const;
    types::b_oid get_oid() const;
    types::b_bool get_bool() const;
    types::b_date get_date() const;
    types::b_null get_null() const;
    types::b_regex get_regex() const;
    types::b_dbpointer get_dbpointer() const;
    types::b_code get_code() const;
    types::b_symbol get_symbol() const;
    types::b_codewscope get_codewscope() const;
    types::b_int32 get_int32() const;
    types::b_timestamp get_timestamp() const;
    types::b_int64 get_int64() const;
    types::b_decimal128 get_decimal128() const;
    types::b_maxkey get_maxkey() const;
    types::b_minkey get_minkey() const;

    // An owning copy of the value.
    types::value get_value() const;

    // The member `key` of a document element, or an invalid element.
    element operator[](std::string_view key) const;
    // The element at `index` of an array element, or an invalid element.
    element operator[](std::uint32_t index) const;

    // The iterator state, for the layer's own walks.
    const bson_iter_t& iter() const { return _iter; }
    // Moves to the next member of the same document, in place; invalid after the last one.
    void advance() { _valid = _valid && bson_iter_next(&_iter); }

private:
    [[noreturn]] static void refuse_invalid();
    // Inline: every typed accessor asks it.
    void expect(bsoncxx::type t) const {
        if (type() != t) refuse_type(t);
    }
    [[noreturn]] void refuse_type(bsoncxx::type t) const;

    bson_iter_t _iter{};
    bool _valid = false;
};

}  // namespace document

namespace array {
using element = document::element;
}

}  // namespace bsoncxx

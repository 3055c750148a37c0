/*
 * Walks, searches, checks and copies BSON bytes. A view checks only the outer frame when it is
 * built; members are read one at a time as an iterator advances, and lookups scan from the front,
 * so their cost grows with the position. An owning value hands out views over its heap bytes, and
 * those views last only as long as the bytes do.
 */
#include "bsoncxx/document.h"

#include "bsoncxx/array.h"

#include <bson/bson.h>

#include <cstring>

#include "bsoncxx/exception.h"

namespace bsoncxx {
namespace document {

namespace {
// Static storage lets a default view point here without owning anything.
const std::uint8_t k_empty[5] = {5, 0, 0, 0, 0};
}

view::const_iterator& view::const_iterator::operator++() {
    _element.advance();
    return *this;
}

view::const_iterator view::const_iterator::operator++(int) {
    const_iterator before = *this;
    ++*this;
    return before;
}

view::view() : _data(k_empty), _length(sizeof k_empty) {}

view::view(const std::uint8_t* data, std::size_t length) : _data(data), _length(length) {
    std::uint32_t header = 0;
    if (data != nullptr && length >= 5) {
        // Copied rather than cast, since the bytes may not be aligned for a 32-bit read; BSON
        // stores the length little-endian.
        std::memcpy(&header, data, sizeof header);
        header = BSON_UINT32_FROM_LE(header);
    }
    if (data == nullptr || length < 5 || header != length || data[length - 1] != 0) {
        throw exception("the bytes are no BSON document");
    }
}

view::const_iterator view::find(std::string_view key) const {
    for (auto it = begin(); it != end(); ++it) {
        if (it->key() == key) {
            return it;
        }
    }
    return end();
}

element view::operator[](std::string_view key) const {
    const auto it = find(key);
    return it == end() ? element() : *it;
}

void value::deleter::operator()(std::uint8_t* p) const { bson_free(p); }

// Holds no bytes: its view is the empty document's, as a moved-from value's is.
value::value() = default;

value::value(document::view v) : _data(static_cast<std::uint8_t*>(bson_malloc(v.length()))), _length(v.length()) {
    std::memcpy(_data.get(), v.data(), v.length());
}

value::value(std::uint8_t* data, std::size_t length) : _data(data), _length(length) {
    // By now _data owns the bytes, so they are freed if this throws.
    document::view(data, length);  // refuse bytes that are no document
}

value::value(const value& other) : value(other.view()) {}

value& value::operator=(const value& other) {
    if (this != &other) {
        *this = value(other);
    }
    return *this;
}

// Tests the pointer, not _length, because a move empties _data but leaves the old length behind.
document::view value::view() const { return _data ? document::view(_data.get(), _length) : document::view(); }

view_or_value::view_or_value(const view_or_value& other) : _value(other._value), _view(other._view) {
    if (_value) {
        // The copied view still points into the other object's bytes, so it is aimed at this
        // object's own copy.
        _view = _value->view();
    }
}

view_or_value& view_or_value::operator=(const view_or_value& other) {
    if (this != &other) {
        _value = other._value;
        _view = _value ? _value->view() : other._view;
    }
    return *this;
}

}  // namespace document

namespace array {

view::const_iterator view::find(std::uint32_t index) const {
    auto it = begin();
    // Goes by position and ignores the stored keys; an index past the last element stops at end().
    for (std::uint32_t i = 0; i < index && it != end(); ++i) {
        ++it;
    }
    return it;
}

element view::operator[](std::uint32_t index) const {
    const auto it = find(index);
    return it == end() ? element() : *it;
}

}  // namespace array
}  // namespace bsoncxx

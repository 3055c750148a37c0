#pragma once
// Read-only documents: `view` over bytes owned elsewhere, `value` owning its bytes, and
// `view_or_value` for arguments that accept either.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <string_view>

#include "bsoncxx/element.h"

namespace bsoncxx {
namespace document {

class view {
public:
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = element;
        using difference_type = std::ptrdiff_t;
        using pointer = const element*;
        using reference = const element&;

        // The end iterator; all end iterators compare equal.
        const_iterator() = default;
        explicit const_iterator(const element& e) : _element(e) {}
        // At the first member of the document in `length` bytes at `data`, built in place.
        const_iterator(const std::uint8_t* data, std::size_t length) : _element(data, length) {}

        reference operator*() const { return _element; }
        pointer operator->() const { return &_element; }
        const_iterator& operator++();
        const_iterator operator++(int);
        bool operator==(const const_iterator& other) const {
            if (!_element || !other._element) return !_element && !other._element;
            return _element.iter().raw == other._element.iter().raw && _element.iter().off == other._element.iter().off;
        }
        bool operator!=(const const_iterator& other) const { return !(*this == other); }

    private:
        element _element;
    };
    using iterator = const_iterator;

    // The empty document.
    view();
    // The document in `length` bytes at `data`; throws bsoncxx::exception when the length
    // header or the trailing NUL do not match.
    view(const std::uint8_t* data, std::size_t length);

    const_iterator begin() const { return const_iterator(_data, _length); }
    const_iterator end() const { return const_iterator(); }
    // The first member named `key`, or end().
    const_iterator find(std::string_view key) const;
    // The first member named `key`, or an invalid element.
    element operator[](std::string_view key) const;

    const std::uint8_t* data() const { return _data; }
    std::size_t length() const { return _length; }
    bool empty() const { return _length <= 5; }

private:
    const std::uint8_t* _data;
    std::size_t _length;
};

class value {
public:
    // The empty document.
    value();
    // A copy of the bytes of `v`.
    explicit value(bsoncxx::document::view v);
    // Takes over `length` bytes allocated by libbson (bson_malloc).
    value(std::uint8_t* data, std::size_t length);

    value(const value& other);
    value& operator=(const value& other);
    value(value&&) noexcept = default;
    value& operator=(value&&) noexcept = default;

    // A moved-from value reads as the empty document.
    bsoncxx::document::view view() const;
    operator bsoncxx::document::view() const { return view(); }

private:
    struct deleter {
        void operator()(std::uint8_t* p) const;
    };
    std::unique_ptr<std::uint8_t, deleter> _data;
    std::size_t _length = 0;
};

// A view, or a value that keeps its bytes alive.
class view_or_value {
public:
    view_or_value(bsoncxx::document::view v) : _view(v) {}
    view_or_value(bsoncxx::document::value v) : _value(std::move(v)), _view(_value->view()) {}
    view_or_value(const view_or_value& other);
    view_or_value& operator=(const view_or_value& other);
    view_or_value(view_or_value&&) noexcept = default;  // heap bytes keep their address
    view_or_value& operator=(view_or_value&&) noexcept = default;

    bsoncxx::document::view view() const { return _view; }
    operator bsoncxx::document::view() const { return _view; }

private:
    std::optional<bsoncxx::document::value> _value;
    bsoncxx::document::view _view;
};

}  // namespace document
}  // namespace bsoncxx

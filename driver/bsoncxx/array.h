#pragma once
// Read-only arrays: a BSON array is a document whose keys are "0", "1", ...; the views
// iterate its elements in stored order.
#include <cstddef>
#include <cstdint>

#include "bsoncxx/document.h"

namespace bsoncxx {
namespace array {

class view {
public:
    using const_iterator = document::view::const_iterator;
    using iterator = const_iterator;

    view() = default;
    view(const std::uint8_t* data, std::size_t length) : _view(data, length) {}

    const_iterator begin() const { return _view.begin(); }
    const_iterator end() const { return _view.end(); }
    // The element at position `index` (counted, not read from the keys), or end().
    const_iterator find(std::uint32_t index) const;
    element operator[](std::uint32_t index) const;

    const std::uint8_t* data() const { return _view.data(); }
    std::size_t length() const { return _view.length(); }
    bool empty() const { return _view.empty(); }

    // The same bytes read as a document with the keys "0", "1", ...
    document::view as_document() const { return _view; }

private:
    document::view _view;
};

class value {
public:
    value() = default;
    explicit value(bsoncxx::array::view v) : _value(v.as_document()) {}
    explicit value(document::value v) : _value(std::move(v)) {}

    bsoncxx::array::view view() const { return bsoncxx::array::view(_value.view().data(), _value.view().length()); }
    operator bsoncxx::array::view() const { return view(); }

private:
    document::value _value;
};

}  // namespace array
}  // namespace bsoncxx

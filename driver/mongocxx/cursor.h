#pragma once
// The documents of a backend read, in the order the server sends them. The first batch is
// fetched when the cursor is made, so a read the server refuses fails there; a read that
// fails later throws from the iterator's increment and never looks like the end.
#include <cstddef>
#include <iterator>
#include <memory>

#include "bsoncxx/document.h"

struct _mongoc_cursor_t;
struct _bson_t;

namespace mongocxx {

class cursor {
public:
    // Input iteration: every iterator of a cursor stands on its current document.
    class iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = bsoncxx::document::view;
        using difference_type = std::ptrdiff_t;
        using pointer = const bsoncxx::document::view*;
        using reference = const bsoncxx::document::view&;

        // The end iterator.
        iterator() = default;
        explicit iterator(cursor* c) : _cursor(c) {}

        // Valid until the next increment.
        reference operator*() const { return _cursor->_current; }
        pointer operator->() const { return &_cursor->_current; }
        // Throws operation_exception when the next batch cannot be read.
        iterator& operator++();
        void operator++(int) { ++*this; }
        bool operator==(const iterator& other) const { return at_end() == other.at_end(); }
        bool operator!=(const iterator& other) const { return !(*this == other); }

    private:
        bool at_end() const { return _cursor == nullptr || _cursor->_done; }
        cursor* _cursor = nullptr;
    };

    // Takes over `c` and reads its first document; throws operation_exception when that fails.
    explicit cursor(_mongoc_cursor_t* c);
    cursor(cursor&& other) noexcept;
    cursor& operator=(cursor&& other) noexcept;
    ~cursor();

    iterator begin() { return iterator(this); }
    iterator end() { return iterator(); }

private:
    void next();

    _mongoc_cursor_t* _cursor;
    bsoncxx::document::view _current;
    bool _done = false;
};

}  // namespace mongocxx

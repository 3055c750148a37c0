/*
 * Steps a libmongoc cursor one document at a time. next() updates the current view and the end
 * flag, which all iterators of the cursor share.
 */
#include "mongocxx/cursor.h"

#include <utility>

#include "mongocxx/libmongoc.h"

namespace mongocxx {

cursor::iterator& cursor::iterator::operator++() {
    if (!at_end()) _cursor->next();
    return *this;
}

cursor::cursor(_mongoc_cursor_t* c) : _cursor(c) {
    try {
        next();
    } catch (...) {
        // The destructor does not run when a constructor throws, so the cursor taken over is
        // released here.
        mongoc_cursor_destroy(_cursor);
        throw;
    }
}

cursor::cursor(cursor&& other) noexcept
    : _cursor(std::exchange(other._cursor, nullptr)), _current(other._current), _done(other._done) {
    other._done = true;
}

// The swap leaves the old libmongoc cursor to other's destructor.
cursor& cursor::operator=(cursor&& other) noexcept {
    std::swap(_cursor, other._cursor);
    std::swap(_current, other._current);
    std::swap(_done, other._done);
    return *this;
}

cursor::~cursor() {
    if (_cursor != nullptr) mongoc_cursor_destroy(_cursor);
}

void cursor::next() {
    const bson_t* doc = nullptr;
    if (mongoc_cursor_next(_cursor, &doc)) {
        _current = bsoncxx::document::view(bson_get_data(doc), doc->len);
        return;
    }
    // Set before the error check, so iterators equal end() even after a throw.
    _done = true;
    _current = bsoncxx::document::view();
    // No next document: either the end of the results or a failed read.
    bson_error_t error;
    const bson_t* reply = nullptr;
    if (mongoc_cursor_error_document(_cursor, &error, &reply)) libmongoc::throw_error(error, reply);
}

}  // namespace mongocxx

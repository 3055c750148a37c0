/*
 * Writes C++ values into libbson documents and turns libbson's false results into exceptions. The
 * typed append overloads either make one libbson call, with its result passed to check, or forward
 * to an overload that does. Nested documents and arrays are opened with begin_document or
 * begin_array, filled through the child and closed with end before the parent is used again. The
 * document and array builders own a root bson_t and give their base class a pointer to it, so a
 * move transfers the bytes while each builder keeps pointing at its own root.
 */
#include "bsoncxx/builder.h"

#include <cstring>
#include <utility>

#include "bsoncxx/exception.h"

namespace bsoncxx {
namespace builder {
namespace basic {

namespace detail {

namespace {

// libbson writes keys as C strings and takes lengths as int.
int key_length(std::string_view key) {
    // A BSON key ends at its first NUL, so a key such as "ab", NUL, "c" would read back as "ab".
    if (key.find('\0') != std::string_view::npos) {
        throw exception("a key holds a NUL character");
    }
    // Beyond this size the cast to int would no longer give the true length. The length has to be
    // passed because a string_view need not end in NUL.
    if (key.size() > static_cast<std::size_t>(INT32_MAX)) {
        throw exception("a key is too long");
    }
    return static_cast<int>(key.size());
}

// Callers pass the libbson call itself as the first argument, so the append has already been tried
// here. A bad key throws earlier, from key_length, before libbson touches the document.
void check(bool ok, std::string_view key) {
    if (!ok) {
        throw exception("cannot append \"" + std::string(key) + "\": the document is too large or not open");
    }
}

// The copy supplies the terminating NUL that a string_view may lack; an embedded NUL would cut the
// text short.
std::string c_string(std::string_view text) {
    if (text.find('\0') != std::string_view::npos) {
        throw exception("a regular expression or its options hold a NUL character");
    }
    return std::string(text);
}

void append_document(bson_t* b, std::string_view key, const std::uint8_t* data, std::size_t length, bool array) {
    bson_t child;
    // The child only wraps the caller's bytes, so it needs no bson_destroy, and the bytes must
    // stay valid just until the append has copied them. Bytes whose length does not fit a BSON
    // document are refused here.
    check(bson_init_static(&child, data, length), key);
    const int n = key_length(key);
    // The bytes are treated alike in both cases; only the element type written before them
    // differs.
    check(array ? bson_append_array(b, key.data(), n, &child) : bson_append_document(b, key.data(), n, &child), key);
}

}  // namespace

void append(bson_t* b, std::string_view key, double v) {
    check(bson_append_double(b, key.data(), key_length(key), v), key);
}

void append(bson_t* b, std::string_view key, bool v) {
    check(bson_append_bool(b, key.data(), key_length(key), v), key);
}

void append(bson_t* b, std::string_view key, int v) {
    static_assert(sizeof(int) == 4, "int is a BSON int32");
    check(bson_append_int32(b, key.data(), key_length(key), v), key);
}

// long and long long each have an overload so that a 64-bit integer matches exactly on any
// platform, whichever of the two its type is.
void append(bson_t* b, std::string_view key, long v) {
    check(bson_append_int64(b, key.data(), key_length(key), v), key);
}

void append(bson_t* b, std::string_view key, long long v) {
    check(bson_append_int64(b, key.data(), key_length(key), v), key);
}

// Without this overload a string literal would pick the bool one, since pointer to bool is a
// built-in conversion and wins over the one to string_view. The pointer must not be null.
void append(bson_t* b, std::string_view key, const char* v) { append(b, key, std::string_view(v)); }

void append(bson_t* b, std::string_view key, std::string_view v) {
    // Unlike a key, a string value may hold NUL characters, because BSON stores its length; only
    // the size has to fit an int.
    if (v.size() > static_cast<std::size_t>(INT32_MAX)) {
        throw exception("a string is too long");
    }
    check(bson_append_utf8(b, key.data(), key_length(key), v.data(), static_cast<int>(v.size())), key);
}

void append(bson_t* b, std::string_view key, const std::string& v) { append(b, key, std::string_view(v)); }

void append(bson_t* b, std::string_view key, const types::b_double& v) { append(b, key, v.value); }

void append(bson_t* b, std::string_view key, const types::b_utf8& v) { append(b, key, v.value); }

void append(bson_t* b, std::string_view key, const types::b_document& v) { append(b, key, v.value); }

void append(bson_t* b, std::string_view key, const types::b_array& v) { append(b, key, v.value); }

void append(bson_t* b, std::string_view key, const types::b_binary& v) {
    check(bson_append_binary(b, key.data(), key_length(key), static_cast<bson_subtype_t>(v.sub_type), v.bytes, v.size),
          key);
}

void append(bson_t* b, std::string_view key, const types::b_undefined&) {
    check(bson_append_undefined(b, key.data(), key_length(key)), key);
}

void append(bson_t* b, std::string_view key, const types::b_oid& v) { append(b, key, v.value); }

void append(bson_t* b, std::string_view key, const types::b_bool& v) { append(b, key, v.value); }

void append(bson_t* b, std::string_view key, const types::b_date& v) {
    check(bson_append_date_time(b, key.data(), key_length(key), v.to_int64()), key);
}

void append(bson_t* b, std::string_view key, const types::b_null&) {
    check(bson_append_null(b, key.data(), key_length(key)), key);
}

void append(bson_t* b, std::string_view key, const types::b_regex& v) {
    const std::string regex = c_string(v.regex);
    const std::string options = c_string(v.options);
    // The pattern goes with its length, but the options are passed only as a C string and rely on
    // the terminator that c_string added.
    check(bson_append_regex_w_len(b, key.data(), key_length(key), regex.c_str(), static_cast<int>(regex.size()),
                                  options.c_str()),
          key);
}

void append(bson_t* b, std::string_view key, const types::b_dbpointer& v) {
    const std::string collection = c_string(v.collection);
    bson_oid_t id;
    // An ObjectId is always 12 bytes, copied here into libbson's own struct.
    std::memcpy(id.bytes, v.value.bytes(), 12);
    check(bson_append_dbpointer(b, key.data(), key_length(key), collection.c_str(), &id), key);
}

// Code goes through types::value and so ends in bson_append_value, as code with scope does below.
void append(bson_t* b, std::string_view key, const types::b_code& v) { append(b, key, types::value(v)); }

void append(bson_t* b, std::string_view key, const types::b_symbol& v) {
    check(bson_append_symbol(b, key.data(), key_length(key), v.symbol.data(), static_cast<int>(v.symbol.size())), key);
}

void append(bson_t* b, std::string_view key, const types::b_codewscope& v) { append(b, key, types::value(v)); }

void append(bson_t* b, std::string_view key, const types::b_int32& v) {
    check(bson_append_int32(b, key.data(), key_length(key), v.value), key);
}

void append(bson_t* b, std::string_view key, const types::b_timestamp& v) {
    check(bson_append_timestamp(b, key.data(), key_length(key), v.timestamp, v.increment), key);
}

void append(bson_t* b, std::string_view key, const types::b_int64& v) {
    check(bson_append_int64(b, key.data(), key_length(key), v.value), key);
}

void append(bson_t* b, std::string_view key, const types::b_decimal128& v) { append(b, key, v.value); }

void append(bson_t* b, std::string_view key, const types::b_maxkey&) {
    check(bson_append_maxkey(b, key.data(), key_length(key)), key);
}

void append(bson_t* b, std::string_view key, const types::b_minkey&) {
    check(bson_append_minkey(b, key.data(), key_length(key)), key);
}

void append(bson_t* b, std::string_view key, const oid& v) {
    bson_oid_t id;
    std::memcpy(id.bytes, v.bytes(), 12);
    check(bson_append_oid(b, key.data(), key_length(key), &id), key);
}

void append(bson_t* b, std::string_view key, const decimal128& v) {
    bson_decimal128_t dec;
    dec.high = v.high();
    dec.low = v.low();
    check(bson_append_decimal128(b, key.data(), key_length(key), &dec), key);
}

void append(bson_t* b, std::string_view key, const bsoncxx::document::view& v) {
    append_document(b, key, v.data(), v.length(), false);
}

void append(bson_t* b, std::string_view key, const bsoncxx::document::value& v) { append(b, key, v.view()); }

void append(bson_t* b, std::string_view key, const bsoncxx::document::view_or_value& v) { append(b, key, v.view()); }

// The view's bytes already carry the keys "0", "1" and so on, so they are embedded as they are,
// only marked as an array.
void append(bson_t* b, std::string_view key, const bsoncxx::array::view& v) {
    append_document(b, key, v.data(), v.length(), true);
}

void append(bson_t* b, std::string_view key, const bsoncxx::array::value& v) { append(b, key, v.view()); }

void append(bson_t* b, std::string_view key, const types::value& v) {
    check(bson_append_value(b, key.data(), key_length(key), &v.raw()), key);
}

// libbson initialises the child, which writes into the parent's buffer. Until end is called for
// it, nothing else may be appended to the parent.
void begin_document(bson_t* parent, std::string_view key, bson_t* child) {
    check(bson_append_document_begin(parent, key.data(), key_length(key), child), key);
}

void begin_array(bson_t* parent, std::string_view key, bson_t* child) {
    check(bson_append_array_begin(parent, key.data(), key_length(key), child), key);
}

// Serves arrays as well as documents: the element type was written on opening, and closing only
// completes the child. Nested children must be closed from the innermost outwards.
void end(bson_t* parent, bson_t* child) {
    if (!bson_append_document_end(parent, child)) {
        throw exception("cannot close a nested document");
    }
}

}  // namespace detail

void sub_document::append_one(const concatenate_doc& c) {
    bson_t other;
    // The order matters: other is read only once it has been set up. The members are added with
    // their own keys, and bson_concat does not look for duplicates, so a key present in both
    // documents ends up there twice.
    if (!bson_init_static(&other, c.view.data(), c.view.length()) || !bson_concat(_bson, &other)) {
        throw exception("cannot append the members of a document");
    }
}

namespace {

// Hands the bytes of `from` over to `to` (not initialised) and leaves `from` empty. A
// builder moves only while none of its callbacks runs, so libbson never refuses.
void move_root(bson_t* to, bson_t* from) {
    // BSON_ASSERT, unlike the standard assert, stays active in release builds, so the steal inside
    // it is not dropped. Afterwards the source is no longer a valid bson_t until it is initialised
    // again.
    BSON_ASSERT(bson_steal(to, from));
    bson_init(from);
}

// The root's bytes, taken over without a copy where libbson allows; the root is empty
// afterwards.
bsoncxx::document::value take_root(bson_t* root) {
    std::uint32_t length = 0;
    std::uint8_t* data = bson_destroy_with_steal(root, true, &length);
    // The steal has destroyed the root, yet the builder may be used again and its destructor calls
    // bson_destroy, so it must become a valid empty document first.
    bson_init(root);
    return bsoncxx::document::value(data, length);
}

}  // namespace

// The base class is constructed before the root is initialised, so at that point it gets no more
// than an address; bson_init must run before the first append.
document::document() : sub_document(&_root) { bson_init(&_root); }

// A moved-from builder is left empty and usable.
document::document(document&& other) noexcept : sub_document(&_root) { move_root(&_root, &other._root); }

document& document::operator=(document&& other) noexcept {
    // Without this test a self-move would destroy the very bytes it is about to take.
    if (this != &other) {
        // move_root expects an uninitialised target, so the old contents have to be released
        // first.
        bson_destroy(&_root);
        move_root(&_root, &other._root);
    }
    return *this;
}

document::~document() { bson_destroy(&_root); }

// The view points into the builder's own buffer. It holds only until the builder is changed,
// moved, extracted from or destroyed.
bsoncxx::document::view document::view() const { return bsoncxx::document::view(bson_get_data(&_root), _root.len); }

bsoncxx::document::value document::extract() { return take_root(&_root); }

// Empties the document but keeps its buffer, so a builder refilled in a loop need not allocate
// again.
void document::clear() { bson_reinit(&_root); }

void document::reserve(std::uint32_t bytes) {
    // Does nothing once the document has members. An empty BSON document takes 5 bytes and libbson
    // is asked for the extra room, so reserve(1000) requests 995.
    if (!bson_empty(&_root) || bytes <= _root.len) return;
    // Grown while empty and emptied again, the root keeps its grown buffer.
    if (!bson_reserve_buffer(&_root, bytes - _root.len)) throw exception("cannot reserve room for a document");
    // Reserving also sets the document's length to the reserved size, so without this step the
    // root would not be a valid empty document.
    bson_reinit(&_root);
}

// The base also gets the address of the count that belongs to this root. The two must change
// together: wherever the root is emptied, the count goes back to 0.
array::array() : sub_array(&_root, &_root_count) { bson_init(&_root); }

array::array(array&& other) noexcept : sub_array(&_root, &_root_count), _root_count(other._root_count) {
    move_root(&_root, &other._root);
    // The source is empty now; with its old count, elements added later would not start at "0".
    other._root_count = 0;
}

array& array::operator=(array&& other) noexcept {
    if (this != &other) {
        bson_destroy(&_root);
        move_root(&_root, &other._root);
        // Takes the other count and zeroes it in one step, matching the root that move_root has
        // just emptied.
        _root_count = std::exchange(other._root_count, 0);
    }
    return *this;
}

array::~array() { bson_destroy(&_root); }

bsoncxx::array::view array::view() const { return bsoncxx::array::view(bson_get_data(&_root), _root.len); }

bsoncxx::array::value array::extract() {
    _root_count = 0;
    // The document value is moved into the array value, so the bytes are not copied a second time.
    return bsoncxx::array::value(take_root(&_root));
}

void array::clear() {
    bson_reinit(&_root);
    _root_count = 0;
}

void array::reserve(std::uint32_t bytes) {
    // As for documents, only an empty array is grown. Its count is 0 already and needs no reset
    // below.
    if (!bson_empty(&_root) || bytes <= _root.len) return;
    // Grown while empty and emptied again, the root keeps its grown buffer.
    if (!bson_reserve_buffer(&_root, bytes - _root.len)) throw exception("cannot reserve room for an array");
    bson_reinit(&_root);
}

}  // namespace basic
}  // namespace builder
}  // namespace bsoncxx

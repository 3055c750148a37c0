#pragma once
// Document and array builders. A `sub_document` or `sub_array` is a handle on an open
// container; `document` and `array` own the root one. Values nest by callback:
//   doc.append(kvp("$match", [](sub_document d) { d.append(kvp("a", 1)); }));
// Integer widths follow the C++ type: int is a BSON int32, long and long long an int64.
#include <bson/bson.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "bsoncxx/array.h"
#include "bsoncxx/document.h"
#include "bsoncxx/types.h"
#include "bsoncxx/value.h"

namespace bsoncxx {
namespace builder {

// Appends every member of a document view, in order, to the document being built.
struct concatenate_doc {
    bsoncxx::document::view view;
};
inline concatenate_doc concatenate(bsoncxx::document::view v) { return concatenate_doc{v}; }

namespace basic {

class sub_document;
class sub_array;

namespace detail {

// One append per value type, each refusing what libbson refuses with bsoncxx::exception.
void append(bson_t* b, std::string_view key, double v);
void append(bson_t* b, std::string_view key, bool v);
void append(bson_t* b, std::string_view key, int v);
void append(bson_t* b, std::string_view key, long v);
void append(bson_t* b, std::string_view key, long long v);
void append(bson_t* b, std::string_view key, const char* v);
void append(bson_t* b, std::string_view key, std::string_view v);
void append(bson_t* b, std::string_view key, const std::string& v);
void append(bson_t* b, std::string_view key, const types::b_double& v);
void append(bson_t* b, std::string_view key, const types::b_utf8& v);
void append(bson_t* b, std::string_view key, const types::b_document& v);
void append(bson_t* b, std::string_view key, const types::b_array& v);
void append(bson_t* b, std::string_view key, const types::b_binary& v);
void append(bson_t* b, std::string_view key, const types::b_undefined& v);
void append(bson_t* b, std::string_view key, const types::b_oid& v);
void append(bson_t* b, std::string_view key, const types::b_bool& v);
void append(bson_t* b, std::string_view key, const types::b_date& v);
void append(bson_t* b, std::string_view key, const types::b_null& v);
void append(bson_t* b, std::string_view key, const types::b_regex& v);
void append(bson_t* b, std::string_view key, const types::b_dbpointer& v);
void append(bson_t* b, std::string_view key, const types::b_code& v);
void append(bson_t* b, std::string_view key, const types::b_symbol& v);
void append(bson_t* b, std::string_view key, const types::b_codewscope& v);
void append(bson_t* b, std::string_view key, const types::b_int32& v);
void append(bson_t* b, std::string_view key, const types::b_timestamp& v);
void append(bson_t* b, std::string_view key, const types::b_int64& v);
void append(bson_t* b, std::string_view key, const types::b_decimal128& v);
void append(bson_t* b, std::string_view key, const types::b_maxkey& v);
void append(bson_t* b, std::string_view key, const types::b_minkey& v);
void append(bson_t* b, std::string_view key, const oid& v);
void append(bson_t* b, std::string_view key, const decimal128& v);
void append(bson_t* b, std::string_view key, const bsoncxx::document::view& v);
void append(bson_t* b, std::string_view key, const bsoncxx::document::value& v);
void append(bson_t* b, std::string_view key, const bsoncxx::document::view_or_value& v);
void append(bson_t* b, std::string_view key, const bsoncxx::array::view& v);
void append(bson_t* b, std::string_view key, const bsoncxx::array::value& v);
void append(bson_t* b, std::string_view key, const types::value& v);

void begin_document(bson_t* parent, std::string_view key, bson_t* child);
void begin_array(bson_t* parent, std::string_view key, bson_t* child);
void end(bson_t* parent, bson_t* child);

// A value, or a callback that fills a nested document or array.
template <typename T>
void append_value(bson_t* b, std::string_view key, T&& v);

}  // namespace detail

// A key and its value, as passed to sub_document::append.
template <typename K, typename V>
std::tuple<K&&, V&&> kvp(K&& key, V&& value) {
    return std::tuple<K&&, V&&>(std::forward<K>(key), std::forward<V>(value));
}

class sub_document {
public:
    explicit sub_document(bson_t* b) : _bson(b) {}

    template <typename... Args>
    void append(Args&&... args) {
        (append_one(std::forward<Args>(args)), ...);
    }

protected:
    template <typename K, typename V>
    void append_one(std::tuple<K, V>&& pair) {
        detail::append_value(_bson, std::string_view(std::get<0>(pair)), std::forward<V>(std::get<1>(pair)));
    }
    void append_one(const concatenate_doc& c);

    bson_t* _bson;
};

class sub_array {
public:
    // `count` is the number of elements already appended; it is shared by every copy of the
    // handle, since the keys of an array are its positions.
    sub_array(bson_t* b, std::uint32_t* count) : _bson(b), _count(count) {}

    template <typename... Args>
    void append(Args&&... args) {
        (append_one(std::forward<Args>(args)), ...);
    }

protected:
    template <typename V>
    void append_one(V&& v) {
        char buffer[16];
        const char* key = nullptr;
        const std::size_t length = bson_uint32_to_string(*_count, &key, buffer, sizeof buffer);
        detail::append_value(_bson, std::string_view(key, length), std::forward<V>(v));
        ++*_count;
    }

    bson_t* _bson;
    std::uint32_t* _count;
};

// The root document builder. The root bson_t lives inside the builder, so that a builder
// costs no allocation until its document outgrows the bson_t's own bytes; handles on it
// are valid while the builder stays where it is (a move hands the bytes over, not the
// handles).
class document : public sub_document {
public:
    document();
    document(document&& other) noexcept;
    document& operator=(document&& other) noexcept;
    document(const document&) = delete;
    document& operator=(const document&) = delete;

    // Valid until the next change of the builder.
    bsoncxx::document::view view() const;
    // The built document; the builder is empty afterwards.
    bsoncxx::document::value extract();
    void clear();
    // Room for a document of `bytes` bytes before the builder grows; nothing once it holds
    // members. A large document built up member by member is otherwise copied at each doubling.
    void reserve(std::uint32_t bytes);

    ~document();

private:
    bson_t _root;
};

// The root array builder; its root lives inside it as a document builder's does.
class array : public sub_array {
public:
    array();
    array(array&& other) noexcept;
    array& operator=(array&& other) noexcept;
    array(const array&) = delete;
    array& operator=(const array&) = delete;

    bsoncxx::array::view view() const;
    bsoncxx::array::value extract();
    void clear();
    // Room for an array of `bytes` bytes before the builder grows; nothing once it holds
    // elements. An array built up element by element is otherwise copied at each doubling.
    void reserve(std::uint32_t bytes);

    ~array();

private:
    bson_t _root;
    std::uint32_t _root_count = 0;
};

template <typename... Args>
bsoncxx::document::value make_document(Args&&... args) {
    document doc;
    doc.append(std::forward<Args>(args)...);
    return doc.extract();
}

template <typename... Args>
bsoncxx::array::value make_array(Args&&... args) {
    array arr;
    arr.append(std::forward<Args>(args)...);
    return arr.extract();
}

namespace detail {

template <typename T>
void append_value(bson_t* b, std::string_view key, T&& v) {
    // A callback that throws still closes its container, so the builder stays usable.
    if constexpr (std::is_invocable_v<T, sub_document>) {
        bson_t child;
        begin_document(b, key, &child);
        try {
            v(sub_document(&child));
        } catch (...) {
            end(b, &child);
            throw;
        }
        end(b, &child);
    } else if constexpr (std::is_invocable_v<T, sub_array>) {
        bson_t child;
        std::uint32_t count = 0;
        begin_array(b, key, &child);
        try {
            v(sub_array(&child, &count));
        } catch (...) {
            end(b, &child);
            throw;
        }
        end(b, &child);
    } else {
        append(b, key, std::forward<T>(v));
    }
}

}  // namespace detail

}  // namespace basic
}  // namespace builder
}  // namespace bsoncxx

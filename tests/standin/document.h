#pragma once
// An owned BSON document with value semantics, over libbson's heap-allocated bson_t.
#include <bson/bson.h>

#include <string>
#include <utility>

namespace standin {

class document {
public:
    document() : _bson(bson_new()) {}
    explicit document(const bson_t* source) : _bson(bson_copy(source)) {}
    document(const document& other) : _bson(bson_copy(other._bson)) {}
    document(document&& other) noexcept : _bson(std::exchange(other._bson, nullptr)) {}
    document& operator=(document other) noexcept {
        std::swap(_bson, other._bson);
        return *this;
    }
    ~document() {
        if (_bson) bson_destroy(_bson);
    }

    // Takes ownership of a bson_t that libbson allocated; throws when it is null.
    static document adopt(bson_t* owned);
    // Parses extended JSON; throws std::runtime_error with libbson's message.
    static document from_json(const std::string& json);

    bson_t* get() { return _bson; }
    const bson_t* get() const { return _bson; }

    // Canonical extended JSON on one line.
    std::string to_json() const;

private:
    bson_t* _bson;
};

}  // namespace standin

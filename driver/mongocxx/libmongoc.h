#pragma once
// The layer's own glue to libmongoc, shared by its sources; not for callers.
#include <mongoc/mongoc.h>

#include "bsoncxx/document.h"

namespace mongocxx {
namespace libmongoc {

// A read-only bson_t over the bytes of `view`, valid while they live.
bson_t borrow(bsoncxx::document::view view);

// An owning copy of `doc`.
bsoncxx::document::value copy(const bson_t* doc);

// Throws operation_exception for a failed call: with the server's reply when the server
// answered (`reply` not empty), otherwise as a failure of the call itself; the code is the
// error's libmongoc domain, what() libmongoc's message.
[[noreturn]] void throw_error(const bson_error_t& error, const bson_t* reply);

// A bson_t that destroys itself.
class owned_bson {
public:
    owned_bson() { bson_init(&_bson); }
    ~owned_bson() { bson_destroy(&_bson); }
    owned_bson(const owned_bson&) = delete;
    owned_bson& operator=(const owned_bson&) = delete;

    bson_t* get() { return &_bson; }

private:
    bson_t _bson;
};

}  // namespace libmongoc
}  // namespace mongocxx

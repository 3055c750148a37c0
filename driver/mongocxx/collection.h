#pragma once
// A handle on one backend collection, for reads, the one replacement the program makes and
// dropping. Valid while the client it came from lives.
#include <memory>
#include <optional>
#include <string>

#include "bsoncxx/document.h"
#include "mongocxx/cursor.h"
#include "mongocxx/options.h"
#include "mongocxx/pipeline.h"

struct _mongoc_client_t;
struct _mongoc_collection_t;

namespace mongocxx {

// Every operation throws operation_exception when the server refuses it (the reply kept)
// or when it cannot reach the server.
class collection {
public:
    collection(_mongoc_client_t* client, const std::string& db, const std::string& name);
    collection(collection&&) noexcept = default;
    collection& operator=(collection&&) noexcept = default;

    const std::string& name() const { return _name; }

    cursor aggregate(const pipeline& stages, const options::aggregate& opts = options::aggregate());
    cursor find(bsoncxx::document::view_or_value filter, const options::find& opts = options::find());
    // The first document matching `filter`, or nothing.
    std::optional<bsoncxx::document::value> find_one(bsoncxx::document::view_or_value filter,
                                                     const options::find& opts = options::find());
    void replace_one(bsoncxx::document::view_or_value filter, bsoncxx::document::view_or_value replacement,
                     const options::replace& opts = options::replace());
    // Dropping a collection that does not exist succeeds.
    void drop();

private:
    struct deleter {
        void operator()(_mongoc_collection_t* c) const;
    };
    std::string _name;
    std::unique_ptr<_mongoc_collection_t, deleter> _collection;
};

}  // namespace mongocxx

#pragma once
// A backend client. Creating one opens no connection: libmongoc connects on first use.
#include <memory>
#include <string>

#include "mongocxx/database.h"
#include "mongocxx/uri.h"

struct _mongoc_client_t;

namespace mongocxx {

class client {
public:
    // Throws mongocxx::exception (k_cannot_create_client) when libmongoc refuses the uri.
    explicit client(const mongocxx::uri& uri);
    client(client&&) noexcept = default;
    client& operator=(client&&) noexcept = default;

    // A handle on the database `name`; valid while the client lives.
    mongocxx::database database(const std::string& name) const;
    mongocxx::database operator[](const std::string& name) const { return database(name); }

    const mongocxx::uri& uri() const { return _uri; }

private:
    struct deleter {
        void operator()(_mongoc_client_t* c) const;
    };
    mongocxx::uri _uri;
    std::unique_ptr<_mongoc_client_t, deleter> _client;
};

}  // namespace mongocxx

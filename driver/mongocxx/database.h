#pragma once
// A handle on one backend database: the client it belongs to and the database's name. It
// does no work of its own until a command or a read is run through it.
#include <string>
#include <utility>

struct _mongoc_client_t;

namespace mongocxx {

class database {
public:
    database(_mongoc_client_t* client, std::string name) : _client(client), _name(std::move(name)) {}

    const std::string& name() const { return _name; }

    // Commands, collections and reads (run_command, collection, aggregate, ...) are run
    // through `_client`; they belong to the backend side and are added with it.

private:
    _mongoc_client_t* _client;
    std::string _name;
};

}  // namespace mongocxx

#pragma once
// A handle on one backend database: the client it belongs to and the database's name.
// Valid while the client lives.
#include <string>
#include <utility>

#include "bsoncxx/document.h"
#include "mongocxx/collection.h"

struct _mongoc_client_t;

namespace mongocxx {

class database {
public:
    database(_mongoc_client_t* client, std::string name) : _client(client), _name(std::move(name)) {}

    const std::string& name() const { return _name; }

    // The server's reply to `command` whenever the server answered, whether or not the reply
    // reports success: libmongoc's verdict on "ok" is not the program's, so the caller tests
    // the reply. Throws operation_exception (no reply kept) when no answer came: no server,
    // a broken connection, a time-out.
    bsoncxx::document::value run_command(bsoncxx::document::view_or_value command);

    mongocxx::collection collection(const std::string& name) const;
    mongocxx::collection operator[](const std::string& name) const { return collection(name); }

private:
    _mongoc_client_t* _client;
    std::string _name;
};

}  // namespace mongocxx

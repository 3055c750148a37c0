/*
 * Owns one libmongoc client, created from a kept copy of the uri, and hands out database handles
 * that borrow its raw pointer. The deleter destroys the client along with this object.
 */
#include "mongocxx/client.h"

#include <mongoc/mongoc.h>

#include "mongocxx/exception.h"
#include "mongocxx/instance.h"

namespace mongocxx {

void client::deleter::operator()(_mongoc_client_t* c) const { mongoc_client_destroy(c); }

client::client(const mongocxx::uri& uri) : _uri(uri) {
    bson_error_t error;
    // libmongoc fills error when it returns null, so the message is read only in that case.
    _client.reset(mongoc_client_new_from_uri_with_error(_uri.get(), &error));
    if (!_client) {
        throw exception(error_code::k_cannot_create_client,
                        std::string("cannot create a backend client: ") + error.message);
    }
    // Server refusals in their own domain, apart from failures to reach the server.
    mongoc_client_set_error_api(_client.get(), MONGOC_ERROR_API_VERSION_2);
}

mongocxx::database client::database(const std::string& name) const { return mongocxx::database(_client.get(), name); }

}  // namespace mongocxx

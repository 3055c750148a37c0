/*
 * Runs commands on the client with libmongoc and hands out collections that share that client.
 */
#include "mongocxx/database.h"

#include "mongocxx/libmongoc.h"

namespace mongocxx {

bsoncxx::document::value database::run_command(bsoncxx::document::view_or_value command) {
    bson_t command_bson = libmongoc::borrow(command.view());
    libmongoc::owned_bson reply;
    bson_error_t error;
    // A refusal such as {ok: 0} makes the call return false, but its reply is not empty, so it is
    // returned.
    if (!mongoc_client_command_simple(_client, _name.c_str(), &command_bson, nullptr, reply.get(), &error) &&
        bson_empty(reply.get())) {
        libmongoc::throw_error(error, nullptr);
    }
    return libmongoc::copy(reply.get());
}

mongocxx::collection database::collection(const std::string& name) const {
    return mongocxx::collection(_client, _name, name);
}

}  // namespace mongocxx

/*
 * Pairs numbers with error categories: the layer's own error_code values with one, libmongoc's
 * error domains with the other, each number having a fixed text. The make functions build such a
 * pair, and is_connection_error takes it apart again, category first and then domain. The same
 * number occurs in both sets, so a value has a meaning only together with its category.
 */
#include "mongocxx/exception.h"

#include <mongoc/mongoc.h>

namespace mongocxx {

namespace {

class category : public std::error_category {
public:
    const char* name() const noexcept override { return "mongocxx"; }

    std::string message(int code) const override {
        switch (static_cast<error_code>(code)) {
            case error_code::k_invalid_uri: return "an invalid connection string was given";
            case error_code::k_instance_already_created: return "the driver instance was already created";
            case error_code::k_cannot_create_client: return "the backend client cannot be created";
            case error_code::k_server_error: return "the server reported an error";
        }
        // Reached for a number outside the enum, such as 0, since a std::error_code can carry any
        // int.
        return "unknown driver error";
    }
};

// One fixed text per libmongoc error domain: the detail is in what().
class libmongoc_errors : public std::error_category {
public:
    const char* name() const noexcept override { return "libmongoc"; }

    // The value is bson_error_t's domain, not its code field, because make_libmongoc_error_code
    // stores the domain.
    std::string message(int domain) const override {
        switch (domain) {
            case MONGOC_ERROR_CLIENT: return "Client error";
            case MONGOC_ERROR_STREAM: return "Connection error";
            case MONGOC_ERROR_PROTOCOL: return "Wire protocol error";
            case MONGOC_ERROR_CURSOR: return "Cursor error";
            case MONGOC_ERROR_QUERY: return "Query failure";
            case MONGOC_ERROR_INSERT: return "Insert error";
            case MONGOC_ERROR_SASL: return "SASL authentication error";
            case MONGOC_ERROR_BSON: return "Invalid BSON";
            case MONGOC_ERROR_MATCHER: return "Matcher error";
            case MONGOC_ERROR_NAMESPACE: return "Invalid namespace";
            case MONGOC_ERROR_COMMAND: return "Invalid command";
            case MONGOC_ERROR_COLLECTION: return "Collection error";
            case MONGOC_ERROR_GRIDFS: return "GridFS error";
            case MONGOC_ERROR_SCRAM: return "SCRAM authentication error";
            case MONGOC_ERROR_SERVER_SELECTION: return "Server selection error";
            case MONGOC_ERROR_WRITE_CONCERN: return "Write concern error";
            case MONGOC_ERROR_SERVER: return "Server error";
            case MONGOC_ERROR_TRANSACTION: return "Transaction error";
            case MONGOC_ERROR_CLIENT_SIDE_ENCRYPTION: return "Client-side encryption error";
            case MONGOC_ERROR_POOL: return "Client pool error";
        }
        return "Unknown driver error";
    }
};

}  // namespace

const std::error_category& libmongoc_category() {
    // Categories compare by address, so there must be one object for the whole process; a local
    // static also exists as soon as another static's initialisation asks for it.
    static const libmongoc_errors instance;
    return instance;
}

std::error_code make_libmongoc_error_code(std::uint32_t domain) {
    return std::error_code(static_cast<int>(domain), libmongoc_category());
}

const std::error_category& error_category() {
    static const category instance;
    return instance;
}

// is_error_code_enum lets std::error_code be built straight from an error_code, and that
// conversion finds this function by its name.
std::error_code make_error_code(error_code e) { return std::error_code(static_cast<int>(e), error_category()); }

bool is_connection_error(const exception& e) {
    // Without this test k_instance_already_created, value 2, would pass for MONGOC_ERROR_STREAM,
    // which is 2 as well.
    if (e.code().category() != libmongoc_category()) return false;
    switch (e.code().value()) {
        case MONGOC_ERROR_STREAM:
        case MONGOC_ERROR_PROTOCOL:
        case MONGOC_ERROR_SERVER_SELECTION: return true;
    }
    return false;
}

}  // namespace mongocxx

/*
 * Wraps a libmongoc URI handle that has one owner at a time: copying duplicates it, moving passes
 * it on and the destructor frees it. A moved-from object may hold null, and the readers then
 * return an empty or false result.
 */
#include "mongocxx/uri.h"

#include <mongoc/mongoc.h>

#include <utility>

#include "mongocxx/exception.h"

namespace mongocxx {

uri::uri() : uri(k_default_uri) {}

uri::uri(const std::string& connection_string) {
    // c_str() would end at the NUL, so libmongoc would parse only the part before it and accept a
    // shortened string.
    if (connection_string.find('\0') != std::string::npos) {
        throw exception(error_code::k_invalid_uri, "invalid connection string: it holds a NUL character");
    }
    bson_error_t error;
    _uri = mongoc_uri_new_with_error(connection_string.c_str(), &error);
    if (_uri == nullptr) {
        // libmongoc's messages name the fault, never the text around it.
        throw exception(error_code::k_invalid_uri, std::string("invalid connection string: ") + error.message);
    }
}

uri::uri(const uri& other) : _uri(mongoc_uri_copy(other._uri)) {}

uri& uri::operator=(const uri& other) {
    if (this != &other) {
        // The old handle ends up in the temporary after the swap and is freed with it.
        uri copy(other);
        std::swap(_uri, copy._uri);
    }
    return *this;
}

uri::uri(uri&& other) noexcept : _uri(std::exchange(other._uri, nullptr)) {}

uri& uri::operator=(uri&& other) noexcept {
    // The old handle goes to other, whose destructor frees it; moving an object onto itself
    // changes nothing.
    std::swap(_uri, other._uri);
    return *this;
}

// Null after a move is fine here: mongoc_uri_destroy ignores it.
uri::~uri() { mongoc_uri_destroy(_uri); }

std::string uri::database() const {
    const char* name = _uri ? mongoc_uri_get_database(_uri) : nullptr;
    // libmongoc gives null for an absent part, and a std::string must not be built from null.
    return name ? name : "";
}

std::string uri::username() const {
    const char* name = _uri ? mongoc_uri_get_username(_uri) : nullptr;
    return name ? name : "";
}

std::string uri::password() const {
    const char* text = _uri ? mongoc_uri_get_password(_uri) : nullptr;
    return text ? text : "";
}

bool uri::has_option(const std::string& name) const { return _uri && mongoc_uri_has_option(_uri, name.c_str()); }

std::vector<uri::host> uri::hosts() const {
    std::vector<host> result;
    for (const mongoc_host_list_t* h = _uri ? mongoc_uri_get_hosts(_uri) : nullptr; h != nullptr; h = h->next) {
        // The list belongs to the handle, so each name is copied and outlives it.
        result.push_back(host{h->host, h->port});
    }
    return result;
}

std::string uri::to_string() const { return _uri ? mongoc_uri_get_string(_uri) : ""; }

// The argument's type picks the overload: true comes here, 1 goes to the int32 one.
void uri::set_option(const std::string& name, bool value) {
    if (!mongoc_uri_set_option_as_bool(_uri, name.c_str(), value))
        throw exception(error_code::k_invalid_uri, "invalid connection string option: " + name);
}

void uri::set_option(const std::string& name, std::int32_t value) {
    if (!mongoc_uri_set_option_as_int32(_uri, name.c_str(), value))
        throw exception(error_code::k_invalid_uri, "invalid connection string option: " + name);
}

}  // namespace mongocxx

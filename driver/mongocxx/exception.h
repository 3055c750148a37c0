#pragma once
// What the backend driver layer throws: a std::system_error whose code names the kind of
// failure and whose what() holds the detail. Failures of this layer itself have codes of
// the category "mongocxx"; failures libmongoc reports have the category "libmongoc", whose
// value is libmongoc's error domain, each domain with one fixed text.
#include <cstdint>
#include <optional>
#include <string>
#include <system_error>

#include "bsoncxx/document.h"

namespace mongocxx {

enum class error_code {
    k_invalid_uri = 1,
    k_instance_already_created,
    k_cannot_create_client,
    k_server_error,
};

}  // namespace mongocxx

namespace std {
template <>
struct is_error_code_enum<mongocxx::error_code> : true_type {};
}  // namespace std

namespace mongocxx {

const std::error_category& error_category();
std::error_code make_error_code(error_code e);

// The category of libmongoc's error domains ("libmongoc").
const std::error_category& libmongoc_category();
std::error_code make_libmongoc_error_code(std::uint32_t domain);

class exception : public std::system_error {
public:
    exception(error_code code, const std::string& what) : exception(make_error_code(code), what) {}
    exception(std::error_code code, const std::string& what) : std::system_error(code), _what(what) {}

    // The detail alone; code().message() names the kind.
    const char* what() const noexcept override { return _what.c_str(); }

private:
    std::string _what;
};

// A failed backend call: a server's answer refusing it (its reply kept when there is one),
// or a call libmongoc could not complete (connection, server selection, time-out).
class operation_exception : public exception {
public:
    operation_exception(const std::string& what, std::optional<bsoncxx::document::value> raw_server_error)
        : exception(error_code::k_server_error, what), _raw_server_error(std::move(raw_server_error)) {}
    operation_exception(std::error_code code, const std::string& what,
                        std::optional<bsoncxx::document::value> raw_server_error)
        : exception(code, what), _raw_server_error(std::move(raw_server_error)) {}

    const std::optional<bsoncxx::document::value>& raw_server_error() const { return _raw_server_error; }

private:
    std::optional<bsoncxx::document::value> _raw_server_error;
};

// Whether `e` says the connection to the server was lost or could not be made (rather than
// the server refusing an operation): libmongoc opens a fresh connection for the next call.
bool is_connection_error(const exception& e);

}  // namespace mongocxx

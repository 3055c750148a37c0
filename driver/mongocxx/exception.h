#pragma once
// What the backend driver layer throws: a std::system_error whose code names the kind of
// failure (category "mongocxx") and whose what() holds the detail.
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

const std::error_category& error_category();
std::error_code make_error_code(error_code e);

class exception : public std::system_error {
public:
    exception(error_code code, const std::string& what) : std::system_error(make_error_code(code), what) {}
};

// A command the server answered with an error; carries the server's reply when there is one.
class operation_exception : public exception {
public:
    operation_exception(const std::string& what, std::optional<bsoncxx::document::value> raw_server_error)
        : exception(error_code::k_server_error, what), _raw_server_error(std::move(raw_server_error)) {}

    const std::optional<bsoncxx::document::value>& raw_server_error() const { return _raw_server_error; }

private:
    std::optional<bsoncxx::document::value> _raw_server_error;
};

}  // namespace mongocxx

namespace std {
template <>
struct is_error_code_enum<mongocxx::error_code> : true_type {};
}  // namespace std

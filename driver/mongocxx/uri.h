#pragma once
// A backend connection string, parsed and checked by libmongoc.
#include <cstdint>
#include <string>
#include <vector>

struct _mongoc_uri_t;

namespace mongocxx {

class uri {
public:
    struct host {
        std::string name;
        std::uint16_t port;
    };

    static constexpr const char* k_default_uri = "mongodb://localhost:27017";

    uri();
    // Throws mongocxx::exception (k_invalid_uri) when `connection_string` does not parse;
    // the message never repeats the string, which may hold a password.
    explicit uri(const std::string& connection_string);
    uri(const uri& other);
    uri& operator=(const uri& other);
    uri(uri&& other) noexcept;
    uri& operator=(uri&& other) noexcept;
    ~uri();

    // The database named in the string, empty when it names none.
    std::string database() const;
    std::string username() const;
    // The password, decoded; empty when the string has none.
    std::string password() const;
    // True when the string sets the option (names compared without regard to case).
    bool has_option(const std::string& name) const;
    std::vector<host> hosts() const;
    // The string as given; it holds the password, so it is not for log lines.
    std::string to_string() const;

    // Sets one option of the connection string, as "name=value" in its query would.
    // Throws mongocxx::exception (k_invalid_uri) when libmongoc refuses the option.
    void set_option(const std::string& name, bool value);
    void set_option(const std::string& name, std::int32_t value);

    const _mongoc_uri_t* get() const { return _uri; }

private:
    _mongoc_uri_t* _uri;
};

}  // namespace mongocxx

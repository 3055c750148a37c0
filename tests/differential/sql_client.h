#pragma once
// One MySQL-protocol connection through libmariadb (the client library, never the embedded
// server): to the private MariaDB by its socket, or to the gateway by TCP.
#include <optional>
#include <string>
#include <vector>

struct st_mysql;

namespace differential {

using row = std::vector<std::optional<std::string>>;

// A statement's answer: an error, or columns and rows as texts (NULL as nothing).
struct answer {
    bool _error = false;
    unsigned _code = 0;
    std::string _state;
    std::string _message;
    std::vector<std::string> _names;
    std::vector<bool> _numeric;  // the column's type is a number
    std::vector<row> _rows;
};

class sql_client {
public:
    // Throws std::runtime_error when the connection fails. Every read and write is bounded.
    static sql_client by_socket(const std::string& socket, const std::string& database);
    static sql_client by_port(int port, const std::string& user, const std::string& password,
                              const std::string& database);
    ~sql_client();
    sql_client(sql_client&& other) noexcept;
    sql_client& operator=(sql_client&& other) noexcept;
    sql_client(const sql_client&) = delete;
    sql_client& operator=(const sql_client&) = delete;

    answer run(const std::string& sql);
    // Runs `sql` and throws when it fails.
    void must(const std::string& sql);

private:
    explicit sql_client(st_mysql* connection) : _connection(connection) {}
    st_mysql* _connection;
};

}  // namespace differential

/*
 * Wraps one libmariadb connection and turns each statement into an answer that owns its texts. The
 * factories prepare a handle, connect it and pass it to a sql_client, which closes it once; a
 * moved-from client holds null and closes nothing. run() reports failures inside the answer, while
 * must() turns them into exceptions for statements that have to succeed.
 */
#include "sql_client.h"

#include <mysql.h>

#include <stdexcept>

namespace differential {

namespace {

// This is longer than the private server's --max-statement-time of 20, so a statement stopped
// there comes back as the server's error before the client gives up.
constexpr unsigned timeout_seconds = 30;

MYSQL* new_connection() {
    MYSQL* connection = mysql_init(nullptr);
    if (!connection) throw std::runtime_error("mysql_init failed");
    mysql_options(connection, MYSQL_OPT_CONNECT_TIMEOUT, &timeout_seconds);
    mysql_options(connection, MYSQL_OPT_READ_TIMEOUT, &timeout_seconds);
    mysql_options(connection, MYSQL_OPT_WRITE_TIMEOUT, &timeout_seconds);
    mysql_options(connection, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    return connection;
}

MYSQL* connected(MYSQL* connection, MYSQL* result) {
    if (result) return connection;
    // The message lives in the handle, so it is copied before mysql_close frees it. A failed
    // connect leaves the handle to the caller, which is why it is closed here.
    const std::string error = mysql_error(connection);
    mysql_close(connection);
    throw std::runtime_error("cannot connect: " + error);
}

bool is_number(enum_field_types type) {
    // A bare SELECT NULL has a type of its own that the macro can accept, and a timestamp is a
    // date, so both are ruled out.
    return IS_NUM(type) && type != MYSQL_TYPE_TIMESTAMP && type != MYSQL_TYPE_NULL;
}

}  // namespace

sql_client sql_client::by_socket(const std::string& socket, const std::string& database) {
    MYSQL* connection = new_connection();
    // An empty name becomes null, which selects no default database; the fixture's setup connects
    // this way before its databases exist.
    return sql_client(
        connected(connection, mysql_real_connect(connection, nullptr, "root", nullptr,
                                                 database.empty() ? nullptr : database.c_str(), 0, socket.c_str(), 0)));
}

sql_client sql_client::by_port(int port, const std::string& user, const std::string& password,
                               const std::string& database) {
    MYSQL* connection = new_connection();
    // The numeric address forces TCP: for "localhost" the library would use a Unix socket and
    // ignore the port.
    return sql_client(connected(connection, mysql_real_connect(connection, "127.0.0.1", user.c_str(), password.c_str(),
                                                               database.c_str(), port, nullptr, 0)));
}

sql_client::~sql_client() {
    if (_connection) mysql_close(_connection);
}

sql_client::sql_client(sql_client&& other) noexcept : _connection(other._connection) { other._connection = nullptr; }

sql_client& sql_client::operator=(sql_client&& other) noexcept {
    if (this != &other) {
        if (_connection) mysql_close(_connection);
        _connection = other._connection;
        other._connection = nullptr;
    }
    return *this;
}

answer sql_client::run(const std::string& sql) {
    answer out;
    // The error state is copied at once, since the next call on the connection overwrites it.
    const auto fail = [&] {
        out._error = true;
        out._code = mysql_errno(_connection);
        out._state = mysql_sqlstate(_connection);
        out._message = mysql_error(_connection);
        return out;
    };
    if (mysql_real_query(_connection, sql.data(), sql.size()) != 0) return fail();
    // The whole result is fetched to the client here, which leaves the connection free for the
    // next statement.
    MYSQL_RES* result = mysql_store_result(_connection);
    if (!result) {
        // No result is normal for an INSERT, which has zero fields. A nonzero field count means
        // that rows were due but could not be read.
        if (mysql_field_count(_connection) != 0) return fail();
        return out;  // a statement without a result set
    }
    const unsigned columns = mysql_num_fields(result);
    MYSQL_FIELD* fields = mysql_fetch_fields(result);
    for (unsigned i = 0; i < columns; ++i) {
        out._names.push_back(fields[i].name);
        out._numeric.push_back(is_number(fields[i].type));
    }
    while (MYSQL_ROW values = mysql_fetch_row(result)) {
        // The lengths belong to the current row and are fetched anew for each one. They keep a
        // value whole when it contains zero bytes.
        const unsigned long* lengths = mysql_fetch_lengths(result);
        row r;
        for (unsigned i = 0; i < columns; ++i) {
            if (values[i]) {
                r.emplace_back(std::string(values[i], lengths[i]));
            } else {
                r.emplace_back();
            }
        }
        out._rows.push_back(std::move(r));
    }
    mysql_free_result(result);
    return out;
}

void sql_client::must(const std::string& sql) {
    const answer result = run(sql);
    // The cut keeps a long INSERT from burying the server's message.
    if (result._error) throw std::runtime_error("'" + sql.substr(0, 200) + "' failed: " + result._message);
}

}  // namespace differential

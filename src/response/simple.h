#pragma once
// Answers of one packet: OK, EOF, ERR and the authentication switch request.
#include <cstdint>
#include <string>

#include "response/response.h"

namespace mongocxx {
class exception;
}

namespace tarnelsql {

class exception;

namespace response {

class ok final : public response {
public:
    explicit ok(session& s) : response(s) {}
    void build_response() override;
};

class eof final : public response {
public:
    explicit eof(session& s) : response(s) {}
    void build_response() override;
};

class error final : public response {
public:
    error(session& s, uint16_t code, std::string sql_state, std::string msg);
    // The error's number (its low 16 bits), state and message.
    error(session& s, const tarnelsql::exception& e);
    // A backend driver failure.
    error(session& s, const mongocxx::exception& e);
    void build_response() override;

private:
    int32_t _code;
    std::string _sql_state;
    std::string _msg;
};

// The one-line server status that COM_STATISTICS asks for.
class statistics final : public response {
public:
    statistics(session& s, std::string text) : response(s), _text(std::move(text)) {}
    void build_response() override;

private:
    std::string _text;
};

// Asks the client to answer the scramble with mysql_native_password.
class auth_switch_request final : public response {
public:
    auth_switch_request(session& s, const std::string& auth_data) : response(s), _auth_data(auth_data) {}
    void build_response() override;

private:
    std::string _auth_data;
};

// The number, state and message of an ERR packet for a backend driver failure.
struct driver_error {
    explicit driver_error(const mongocxx::exception& e);
    int32_t code = 0;
    std::string state;
    std::string message;
};

}  // namespace response
}  // namespace tarnelsql

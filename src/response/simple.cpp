/*
 * Each build_response here writes one packet and leaves done() true, so the session asks only
 * once. Backend driver exceptions are first reduced to number, state and message by driver_error,
 * which streamed results use as well.
 */
#include "response/simple.h"

#include "exception.h"
#include "mongocxx/exception.h"
#include "mysql/protocol/server_status.h"
#include "session.h"
#include "utils/backend.h"

namespace tarnelsql {
namespace response {

void ok::build_response() {
    // The number of session notes is cut to 16 bits: 65536 notes would be sent as 0.
    _buffer->store_ok(0, 0, mysql::protocol::server_status::autocommit, static_cast<uint16_t>(_session._notes.size()));
}

void eof::build_response() { _buffer->store_eof(); }

error::error(session& s, uint16_t code, std::string sql_state, std::string msg)
    : response(s), _code(code), _sql_state(std::move(sql_state)), _msg(std::move(msg)) {}

error::error(session& s, const tarnelsql::exception& e)
    : response(s), _code(e.code() & 0xFFFF), _sql_state(e.state()), _msg(e.what()) {}

error::error(session& s, const mongocxx::exception& e) : response(s) {
    const driver_error values(e);
    _code = values.code;
    _sql_state = values.state;
    _msg = values.message;
}

// The mask is needed here too, as a driver's code is stored whole: 65537 goes out as 1.
void error::build_response() { _buffer->store_err(static_cast<uint16_t>(_code & 0xFFFF), _sql_state, _msg); }

void statistics::build_response() {
    mysql::buffer packet;
    // The text is the whole payload, with no length in front of it.
    packet.store_bytes(_text.begin(), _text.end());
    _buffer->store_packet(packet);
}

void auth_switch_request::build_response() { _buffer->store_auth_switch_request(_auth_data); }

driver_error::driver_error(const mongocxx::exception& e) { utils::parse_exception(e, code, state, message); }

}  // namespace response
}  // namespace tarnelsql

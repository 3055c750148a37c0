#pragma once
// Answers one command: logs it, sends a canned reply when one matches, else runs it.
#include <string>

#include "command_log.h"
#include "state.h"

namespace standin {

// What the server knows about one client connection.
struct connection_state {
    int64_t _id = 0;
    std::string _user;  // empty until "authenticate" succeeds
    std::string _user_db;
    std::string _nonce;        // from the last "getnonce"
    bool _disconnect = false;  // a canned reply asked to close the connection
};

class command_handler {
public:
    command_handler(state& server, command_log& log) : _state(server), _log(log) {}

    // The reply document; failures become {"ok": 0, "errmsg", "code", "codeName"}.
    document handle(connection_state& connection, const std::string& db, const bson_t* body);

private:
    state& _state;
    command_log& _log;
};

}  // namespace standin

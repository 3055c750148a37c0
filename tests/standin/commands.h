#pragma once
// The commands the stand-in answers, one function each. Every function runs with the
// state's mutex held and throws command_error for a failed command.
#include <string>

#include "command_handler.h"

namespace standin {

struct command_context {
    state& _state;
    connection_state& _connection;
    const std::string& _db;
    const bson_t* _body;
};

// {"ok": 1.0} appended to `reply`.
document ok_reply(document reply = document());

// The command's name value as text ("aggregate": "t1" gives "t1"); throws when it is not a string.
std::string collection_name(const command_context& context);

document hello(command_context& context);
document ping(command_context& context);
document build_info(command_context& context);
document end_sessions(command_context& context);
// The databases that hold a collection, by name.
document list_databases(command_context& context);

document aggregate(command_context& context);
document aggregation_union(command_context& context);
document find(command_context& context);
document get_more(command_context& context);
document kill_cursors(command_context& context);
document insert(command_context& context);
document update(command_context& context);
document drop(command_context& context);

document getnonce(command_context& context);
document authenticate(command_context& context);
document users_info(command_context& context);
document roles_info(command_context& context);
document create_role(command_context& context);
document create_user(command_context& context);
document update_user(command_context& context);

}  // namespace standin

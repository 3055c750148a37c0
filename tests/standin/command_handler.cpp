#include "command_handler.h"

#include <map>
#include <stdexcept>

#include "bson_read.h"
#include "command_error.h"
#include "commands.h"
#include "pipeline.h"

namespace standin {
namespace {

using command_function = document (*)(command_context&);

const std::map<std::string, command_function>& command_table() {
    static const std::map<std::string, command_function> table = {
        {"hello", hello},
        {"isMaster", hello},
        {"ismaster", hello},
        {"ping", ping},
        {"buildInfo", build_info},
        {"buildinfo", build_info},
        {"endSessions", end_sessions},
        {"listDatabases", list_databases},
        {"aggregate", aggregate},
        {"aggregation_union", aggregation_union},
        {"find", find},
        {"getMore", get_more},
        {"killCursors", kill_cursors},
        {"insert", insert},
        {"update", update},
        {"drop", drop},
        {"getnonce", getnonce},
        {"authenticate", authenticate},
        {"usersInfo", users_info},
        {"rolesInfo", roles_info},
        {"createRole", create_role},
        {"createUser", create_user},
        {"updateUser", update_user},
    };
    return table;
}

// Handshakes and heartbeats come at the driver's own pace; logging them would make the
// log depend on timing.
bool is_logged(const std::string& name) { return name != "hello" && name != "isMaster" && name != "ismaster"; }

bool has_stage(const bson_t* body, const std::string& stage) {
    document pipeline = document_field(body, "pipeline");
    if (pipeline_has_stage(pipeline.get(), stage)) return true;
    document members = document_field(body, "aggregation_union");
    bson_iter_t member;
    bson_iter_init(&member, members.get());
    while (bson_iter_next(&member)) {
        if (!BSON_ITER_HOLDS_DOCUMENT(&member)) continue;
        document inner = document_field(sub_document(&member, "member").get(), "pipeline");
        if (pipeline_has_stage(inner.get(), stage)) return true;
    }
    return false;
}

// The command's target collection: its own value, or "collection" for getMore.
std::string target_collection(const bson_t* body) {
    bson_iter_t iter;
    if (bson_iter_init(&iter, body) && bson_iter_next(&iter) && BSON_ITER_HOLDS_UTF8(&iter))
        return bson_iter_utf8(&iter, nullptr);
    return string_field(body, "collection");
}

const canned_reply* take_canned_reply(state& server, const std::string& name, const std::string& db,
                                      const bson_t* body) {
    for (canned_reply& canned : server._canned_replies) {
        if (canned._times == 0 || canned._command != name) continue;
        if (!canned._db.empty() && canned._db != db) continue;
        if (!canned._collection.empty() && canned._collection != target_collection(body)) continue;
        if (!canned._stage.empty() && !has_stage(body, canned._stage)) continue;
        if (canned._times > 0) --canned._times;
        return &canned;
    }
    return nullptr;
}

document error_reply(int32_t code, const std::string& code_name, const std::string& message) {
    document reply;
    BSON_APPEND_DOUBLE(reply.get(), "ok", 0.0);
    BSON_APPEND_UTF8(reply.get(), "errmsg", message.c_str());
    BSON_APPEND_INT32(reply.get(), "code", code);
    BSON_APPEND_UTF8(reply.get(), "codeName", code_name.c_str());
    return reply;
}

}  // namespace

document command_handler::handle(connection_state& connection, const std::string& db, const bson_t* body) {
    std::string name = first_key(body);
    if (is_logged(name)) _log.write(db, connection._user, body);

    std::lock_guard<std::mutex> lock(_state._mutex);
    try {
        if (const canned_reply* canned = take_canned_reply(_state, name, db, body)) {
            connection._disconnect = canned->_disconnect;
            return canned->_reply;
        }
        auto found = command_table().find(name);
        if (found == command_table().end())
            return error_reply(59, "CommandNotFound", "no such command: '" + name + "'");
        command_context context{_state, connection, db, body};
        return found->second(context);
    } catch (const command_error& error) {
        return error_reply(error.code(), error.code_name(), error.what());
    } catch (const std::exception& error) {
        return error_reply(2, "BadValue", error.what());
    }
}

}  // namespace standin

// The commands about the server itself: handshake, ping, buildInfo, endSessions.
#include <ctime>
#include <set>
#include <string>

#include "bson_read.h"
#include "command_error.h"
#include "commands.h"

namespace standin {

document ok_reply(document reply) {
    BSON_APPEND_DOUBLE(reply.get(), "ok", 1.0);
    return reply;
}

std::string collection_name(const command_context& context) {
    bson_iter_t iter;
    if (!bson_iter_init(&iter, context._body) || !bson_iter_next(&iter) || !BSON_ITER_HOLDS_UTF8(&iter))
        throw command_error(73, "InvalidNamespace", "collection name must be a string");
    return bson_iter_utf8(&iter, nullptr);
}

// Wire version 13 makes libmongoc use OP_MSG. There is no "logicalSessionTimeoutMinutes",
// so the driver sends no "lsid" with every command.
document hello(command_context& context) {
    document reply;
    BSON_APPEND_BOOL(reply.get(), "helloOk", true);
    BSON_APPEND_BOOL(reply.get(), "ismaster", true);
    BSON_APPEND_BOOL(reply.get(), "isWritablePrimary", true);
    BSON_APPEND_INT32(reply.get(), "maxBsonObjectSize", 16 * 1024 * 1024);
    BSON_APPEND_INT32(reply.get(), "maxMessageSizeBytes", 48000000);
    BSON_APPEND_INT32(reply.get(), "maxWriteBatchSize", 100000);
    BSON_APPEND_DATE_TIME(reply.get(), "localTime", static_cast<int64_t>(std::time(nullptr)) * 1000);
    BSON_APPEND_INT32(reply.get(), "connectionId", static_cast<int32_t>(context._connection._id));
    BSON_APPEND_INT32(reply.get(), "minWireVersion", 0);
    BSON_APPEND_INT32(reply.get(), "maxWireVersion", 13);
    BSON_APPEND_BOOL(reply.get(), "readOnly", false);
    return ok_reply(std::move(reply));
}

document ping(command_context&) { return ok_reply(); }

// The fixture's "buildInfo" as it stands; "ok": 1 only when the fixture gives no "ok".
document build_info(command_context& context) {
    document reply = context._state._build_info;
    bson_iter_t iter;
    if (!bson_iter_init_find(&iter, reply.get(), "ok")) return ok_reply(std::move(reply));
    return reply;
}

document end_sessions(command_context&) { return ok_reply(); }

document list_databases(command_context& context) {
    if (context._db != "admin")
        throw command_error(13, "Unauthorized", "listDatabases may only be run against the admin database.");
    std::set<std::string> names;
    for (const auto& entry : context._state._collections) names.insert(entry.first.first);
    document reply;
    bson_t list;
    BSON_APPEND_ARRAY_BEGIN(reply.get(), "databases", &list);
    int i = 0;
    for (const std::string& name : names) {
        bson_t entry;
        const std::string key = std::to_string(i++);
        BSON_APPEND_DOCUMENT_BEGIN(&list, key.c_str(), &entry);
        BSON_APPEND_UTF8(&entry, "name", name.c_str());
        BSON_APPEND_BOOL(&entry, "empty", false);
        bson_append_document_end(&list, &entry);
    }
    bson_append_array_end(reply.get(), &list);
    return ok_reply(std::move(reply));
}

}  // namespace standin

#include "cursors.h"

#include <algorithm>

#include "bson_read.h"
#include "command_error.h"

namespace standin {
namespace {

document batch_reply(const char* batch_name, const std::string& ns, int64_t cursor_id,
                     const std::vector<document>& documents, size_t from, size_t to) {
    document reply;
    bson_t cursor, batch;
    BSON_APPEND_DOCUMENT_BEGIN(reply.get(), "cursor", &cursor);
    BSON_APPEND_ARRAY_BEGIN(&cursor, batch_name, &batch);
    for (size_t i = from; i < to; ++i)
        append_array_document(&batch, static_cast<uint32_t>(i - from), documents[i].get());
    bson_append_array_end(&cursor, &batch);
    BSON_APPEND_INT64(&cursor, "id", cursor_id);
    BSON_APPEND_UTF8(&cursor, "ns", ns.c_str());
    bson_append_document_end(reply.get(), &cursor);
    BSON_APPEND_DOUBLE(reply.get(), "ok", 1.0);
    return reply;
}

}  // namespace

document first_batch_reply(state& server, const std::string& ns, std::vector<document> documents, int64_t batch_size,
                           bool single_batch) {
    size_t count = documents.size();
    if (batch_size >= 0) count = std::min(count, static_cast<size_t>(batch_size));
    if (batch_size < 0) count = std::min(count, static_cast<size_t>(default_batch_size));
    if (count == documents.size() || single_batch) return batch_reply("firstBatch", ns, 0, documents, 0, count);

    int64_t id = server._next_cursor_id++;
    document reply = batch_reply("firstBatch", ns, id, documents, 0, count);
    server._cursors[id] = cursor_record{ns, std::move(documents), count};
    return reply;
}

document next_batch_reply(state& server, int64_t cursor_id, int64_t batch_size) {
    auto found = server._cursors.find(cursor_id);
    if (found == server._cursors.end())
        throw command_error(43, "CursorNotFound", "cursor id " + std::to_string(cursor_id) + " not found");
    cursor_record& cursor = found->second;
    size_t from = cursor._position;
    size_t to = cursor._documents.size();
    if (batch_size > 0) to = std::min(to, from + static_cast<size_t>(batch_size));
    cursor._position = to;
    bool exhausted = to == cursor._documents.size();
    document reply = batch_reply("nextBatch", cursor._ns, exhausted ? 0 : cursor_id, cursor._documents, from, to);
    if (exhausted) server._cursors.erase(found);
    return reply;
}

document kill_cursors_reply(state& server, const bson_t* ids) {
    document reply;
    bson_t killed, empty;
    uint32_t killed_count = 0, not_found_count = 0;
    BSON_APPEND_ARRAY_BEGIN(reply.get(), "cursorsKilled", &killed);
    bson_t not_found_list = BSON_INITIALIZER;
    bson_iter_t id;
    bson_iter_init(&id, ids);
    while (bson_iter_next(&id)) {
        int64_t value = bson_iter_as_int64(&id);
        std::string key_killed = std::to_string(killed_count), key_missing = std::to_string(not_found_count);
        if (server._cursors.erase(value)) {
            BSON_APPEND_INT64(&killed, key_killed.c_str(), value);
            ++killed_count;
        } else {
            BSON_APPEND_INT64(&not_found_list, key_missing.c_str(), value);
            ++not_found_count;
        }
    }
    bson_append_array_end(reply.get(), &killed);
    BSON_APPEND_ARRAY(reply.get(), "cursorsNotFound", &not_found_list);
    bson_destroy(&not_found_list);
    BSON_APPEND_ARRAY_BEGIN(reply.get(), "cursorsAlive", &empty);
    bson_append_array_end(reply.get(), &empty);
    BSON_APPEND_ARRAY_BEGIN(reply.get(), "cursorsUnknown", &empty);
    bson_append_array_end(reply.get(), &empty);
    BSON_APPEND_DOUBLE(reply.get(), "ok", 1.0);
    return reply;
}

}  // namespace standin

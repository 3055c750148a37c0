// The commands that read and write collections, and their cursors.
#include <algorithm>

#include "bson_read.h"
#include "command_error.h"
#include "commands.h"
#include "cursors.h"
#include "filter.h"
#include "pipeline.h"
#include "projection.h"

namespace standin {
namespace {

std::vector<document> documents_of(const state& server, const std::string& db, const std::string& name) {
    auto found = server._collections.find({db, name});
    return found == server._collections.end() ? std::vector<document>() : found->second;
}

document required_array(const bson_t* body, const char* name) {
    bson_iter_t iter;
    if (!bson_iter_init_find(&iter, body, name) || !BSON_ITER_HOLDS_ARRAY(&iter))
        throw command_error(9, "FailedToParse", std::string("\"") + name + "\" must be an array");
    return sub_document(&iter, name);
}

// Other collections of `db` for "$join" and "$query", and the output of "$out".
pipeline_context database_context(state& server, const std::string& db) {
    pipeline_context context;
    context._read = [&server, db](const std::string& collection) { return documents_of(server, db, collection); };
    context._append = [&server, db](const std::string& collection, std::vector<document> rows) {
        auto& target = server._collections[{db, collection}];
        for (document& row : rows) target.push_back(std::move(row));
    };
    return context;
}

document write_reply(int64_t n) {
    document reply;
    BSON_APPEND_INT32(reply.get(), "n", static_cast<int32_t>(n));
    return reply;
}

enum class replace_result { none, replaced, upserted };

// Replaces the first document matching `filter`, or inserts `replacement` when `upsert` is
// set; an inserted document's "_id" goes into `upserted_id`.
replace_result replace_one(std::vector<document>& documents, const bson_t* filter, const bson_t* replacement,
                           bool upsert, document& upserted_id) {
    for (document& item : documents) {
        if (!matches(item.get(), filter)) continue;
        document replaced;
        bson_iter_t id;
        if (bson_iter_init_find(&id, item.get(), "_id")) bson_append_iter(replaced.get(), nullptr, 0, &id);
        bson_iter_t field;
        bson_iter_init(&field, replacement);
        while (bson_iter_next(&field))
            if (std::string(bson_iter_key(&field)) != "_id") bson_append_iter(replaced.get(), nullptr, 0, &field);
        item = std::move(replaced);
        return replace_result::replaced;
    }
    if (!upsert) return replace_result::none;
    document inserted;
    bson_iter_t id;
    if (bson_iter_init_find(&id, replacement, "_id") || bson_iter_init_find(&id, filter, "_id")) {
        bson_append_iter(inserted.get(), "_id", 3, &id);
    } else {
        bson_oid_t oid;
        bson_oid_init(&oid, nullptr);
        BSON_APPEND_OID(inserted.get(), "_id", &oid);
    }
    bson_iter_init_find(&id, inserted.get(), "_id");
    bson_append_iter(upserted_id.get(), "_id", 3, &id);
    bson_iter_t field;
    bson_iter_init(&field, replacement);
    while (bson_iter_next(&field))
        if (std::string(bson_iter_key(&field)) != "_id") bson_append_iter(inserted.get(), nullptr, 0, &field);
    documents.push_back(std::move(inserted));
    return replace_result::upserted;
}

}  // namespace

document aggregate(command_context& context) {
    std::string name = collection_name(context);
    document pipeline = required_array(context._body, "pipeline");
    std::vector<document> result = run_pipeline(documents_of(context._state, context._db, name), pipeline.get(),
                                                database_context(context._state, context._db));
    int64_t batch_size = int_field(context._body, "cursor.batchSize", -1);
    return first_batch_reply(context._state, context._db + "." + name, std::move(result), batch_size, false);
}

// Runs each member pipeline on its own collection and writes the rows, without duplicates
// when "distinct" is set, to the collection named by "out".
document aggregation_union(command_context& context) {
    document members = required_array(context._body, "aggregation_union");
    std::string out = string_field(context._body, "out");
    if (out.empty()) throw command_error(9, "FailedToParse", "\"out\" must name a collection");
    bool distinct = bool_field(context._body, "distinct", false);

    std::vector<document> rows;
    bson_iter_t member;
    bson_iter_init(&member, members.get());
    while (bson_iter_next(&member)) {
        if (!BSON_ITER_HOLDS_DOCUMENT(&member)) throw command_error(9, "FailedToParse", "a member must be an object");
        document union_doc = sub_document(&member, "aggregation_union");
        document pipeline = document_field(union_doc.get(), "pipeline");
        std::string db = string_field(union_doc.get(), "db", context._db);
        for (document& row : run_pipeline(documents_of(context._state, db, string_field(union_doc.get(), "collection")),
                                          pipeline.get(), database_context(context._state, db)))
            rows.push_back(std::move(row));
    }
    if (distinct) distinct_documents(rows);
    document reply;
    BSON_APPEND_INT32(reply.get(), "n", static_cast<int32_t>(rows.size()));
    context._state._collections[{context._db, out}] = std::move(rows);
    return ok_reply(std::move(reply));
}

document find(command_context& context) {
    std::string name = collection_name(context);
    document filter = document_field(context._body, "filter");
    std::vector<document> result;
    for (document& item : documents_of(context._state, context._db, name))
        if (matches(item.get(), filter.get())) result.push_back(std::move(item));
    sort_documents(result, document_field(context._body, "sort").get());

    // A negative limit asks for one batch of at most that many documents.
    int64_t limit = int_field(context._body, "limit", 0);
    bool single_batch = bool_field(context._body, "singleBatch", false) || limit < 0;
    skip_and_limit(result, int_field(context._body, "skip", 0), limit < 0 ? -limit : limit);

    bson_iter_t iter;
    if (bson_iter_init_find(&iter, context._body, "projection")) {
        document projection = document_field(context._body, "projection");
        for (document& item : result) item = project(item.get(), projection.get());
    }
    int64_t batch_size = int_field(context._body, "batchSize", 0);
    return first_batch_reply(context._state, context._db + "." + name, std::move(result),
                             batch_size > 0 ? batch_size : -1, single_batch);
}

document get_more(command_context& context) {
    bson_iter_t iter;
    if (!bson_iter_init(&iter, context._body) || !bson_iter_next(&iter) || !BSON_ITER_HOLDS_INT64(&iter))
        throw command_error(9, "FailedToParse", "getMore needs an int64 cursor id");
    return next_batch_reply(context._state, bson_iter_int64(&iter), int_field(context._body, "batchSize", 0));
}

document kill_cursors(command_context& context) {
    document ids = required_array(context._body, "cursors");
    return kill_cursors_reply(context._state, ids.get());
}

document insert(command_context& context) {
    std::string name = collection_name(context);
    document items = required_array(context._body, "documents");
    auto& collection = context._state._collections[{context._db, name}];
    bson_iter_t iter;
    bson_iter_init(&iter, items.get());
    int64_t count = 0;
    for (; bson_iter_next(&iter); ++count) collection.push_back(sub_document(&iter, "documents"));
    return ok_reply(write_reply(count));
}

// Replacements only; update operators such as "$set" are refused.
document update(command_context& context) {
    std::string name = collection_name(context);
    document updates = required_array(context._body, "updates");
    auto& collection = context._state._collections[{context._db, name}];
    int64_t matched = 0;
    document upserted_list;
    uint32_t upserted_count = 0;
    bson_iter_t iter;
    bson_iter_init(&iter, updates.get());
    for (uint32_t index = 0; bson_iter_next(&iter); ++index) {
        document union_doc = sub_document(&iter, "updates");
        document filter = document_field(union_doc.get(), "q");
        document replacement = document_field(union_doc.get(), "u");
        std::string first = first_key(replacement.get());
        if (!first.empty() && first[0] == '$')
            throw command_error(9, "FailedToParse", "update operators are not supported: " + first);
        document upserted_id;
        replace_result result = replace_one(collection, filter.get(), replacement.get(),
                                            bool_field(union_doc.get(), "upsert", false), upserted_id);
        if (result == replace_result::upserted) {
            document entry;
            BSON_APPEND_INT32(entry.get(), "index", static_cast<int32_t>(index));
            bson_concat(entry.get(), upserted_id.get());
            append_array_document(upserted_list.get(), upserted_count++, entry.get());
        } else if (result == replace_result::replaced) {
            ++matched;
        }
    }
    document reply = write_reply(matched + upserted_count);
    BSON_APPEND_INT32(reply.get(), "nModified", static_cast<int32_t>(matched));
    if (upserted_count) BSON_APPEND_ARRAY(reply.get(), "upserted", upserted_list.get());
    return ok_reply(std::move(reply));
}

document drop(command_context& context) {
    std::string name = collection_name(context);
    if (!context._state._collections.erase({context._db, name}))
        throw command_error(26, "NamespaceNotFound", "ns not found");
    document reply;
    BSON_APPEND_UTF8(reply.get(), "ns", (context._db + "." + name).c_str());
    return ok_reply(std::move(reply));
}

}  // namespace standin

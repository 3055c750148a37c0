#include "fixture.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "bson_read.h"

namespace standin {
namespace {

void load_databases(const bson_t* databases, state& into) {
    bson_iter_t db_iter;
    bson_iter_init(&db_iter, databases);
    while (bson_iter_next(&db_iter)) {
        std::string db = bson_iter_key(&db_iter);
        document collections = sub_document(&db_iter, "databases." + db);
        bson_iter_t coll_iter;
        bson_iter_init(&coll_iter, collections.get());
        while (bson_iter_next(&coll_iter)) {
            std::string name = bson_iter_key(&coll_iter);
            auto& documents = into._collections[{db, name}];
            for (document& item : array_documents(&coll_iter, db + "." + name)) documents.push_back(std::move(item));
        }
    }
}

void load_users(const bson_t* users, state& into) {
    bson_iter_t iter;
    bson_iter_init(&iter, users);
    while (bson_iter_next(&iter)) {
        document user = sub_document(&iter, "users");
        std::string name = string_field(user.get(), "user");
        if (name.empty()) throw std::runtime_error("a fixture user has no \"user\"");
        std::string db = string_field(user.get(), "db", "admin");
        std::string credential = string_field(user.get(), "credentials.MONGODB-CR");
        if (credential.empty()) credential = mongodb_cr_credential(name, string_field(user.get(), "pwd"));
        document custom_data = document_field(user.get(), "customData");
        document roles = document_field(user.get(), "roles");
        into._users.push_back(make_user(name, db, credential, custom_data.get(), roles.get()));
    }
}

void load_roles(const bson_t* roles, state& into) {
    bson_iter_t iter;
    bson_iter_init(&iter, roles);
    while (bson_iter_next(&iter)) {
        document role = sub_document(&iter, "roles");
        into._roles.push_back({string_field(role.get(), "role"), string_field(role.get(), "db", "admin"),
                               document_field(role.get(), "privileges"), document_field(role.get(), "roles")});
    }
}

void load_replies(const bson_t* replies, state& into) {
    bson_iter_t iter;
    bson_iter_init(&iter, replies);
    while (bson_iter_next(&iter)) {
        document item = sub_document(&iter, "replies");
        canned_reply canned;
        canned._command = string_field(item.get(), "command");
        canned._collection = string_field(item.get(), "collection");
        canned._db = string_field(item.get(), "db");
        canned._stage = string_field(item.get(), "stage");
        canned._times = int_field(item.get(), "times", -1);
        canned._reply = document_field(item.get(), "reply");
        canned._disconnect = bool_field(item.get(), "disconnect", false);
        if (canned._command.empty()) throw std::runtime_error("a canned reply has no \"command\"");
        if (!canned._disconnect) check_reply_is_safe(canned._reply.get());
        into._canned_replies.push_back(std::move(canned));
    }
}

}  // namespace

document default_build_info() {
    return document::from_json(R"({"version": "4.0.0", "tarneldb": true, "tarnelVersion": "v1.0.0", "debug": false})");
}

user_record make_user(const std::string& name, const std::string& db, const std::string& credential,
                      const bson_t* custom_data, const bson_t* roles) {
    user_record user{name, db, credential, document(custom_data), document()};
    bson_iter_t iter;
    bson_iter_init(&iter, roles);
    for (uint32_t index = 0; bson_iter_next(&iter); ++index) {
        document role;
        if (BSON_ITER_HOLDS_UTF8(&iter)) {
            BSON_APPEND_UTF8(role.get(), "role", bson_iter_utf8(&iter, nullptr));
            BSON_APPEND_UTF8(role.get(), "db", db.c_str());
        } else {
            role = sub_document(&iter, "roles");
        }
        append_array_document(user._roles.get(), index, role.get());
    }
    return user;
}

void check_reply_is_safe(const bson_t* reply) {
    bson_iter_t iter;
    bool ok = bson_iter_init_find(&iter, reply, "ok") && bson_iter_as_bool(&iter);
    // libmongoc asserts that a failed reply's code is not 0, which ends the client process.
    if (!ok && bson_iter_init_find(&iter, reply, "code") && BSON_ITER_HOLDS_NUMBER(&iter) &&
        bson_iter_as_int64(&iter) == 0)
        throw std::runtime_error("a failed reply with \"code\" 0 would abort the driver");
}

void load_fixture(const std::string& path, state& into) {
    std::ifstream file(path);
    if (!file) throw std::runtime_error("cannot read fixture " + path);
    std::ostringstream text;
    text << file.rdbuf();
    document fixture = document::from_json(text.str());

    into._build_info = default_build_info();
    bson_iter_t iter;
    if (!bson_iter_init(&iter, fixture.get())) throw std::runtime_error("bad fixture");
    while (bson_iter_next(&iter)) {
        std::string key = bson_iter_key(&iter);
        document value = sub_document(&iter, key);
        if (key == "databases")
            load_databases(value.get(), into);
        else if (key == "users")
            load_users(value.get(), into);
        else if (key == "roles")
            load_roles(value.get(), into);
        else if (key == "buildInfo")
            into._build_info = value;
        else if (key == "replies")
            load_replies(value.get(), into);
        else
            throw std::runtime_error("unknown fixture member \"" + key + "\"");
    }
}

}  // namespace standin

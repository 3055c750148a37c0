// The user store: MONGODB-CR login, users and roles.
#include <algorithm>
#include <random>

#include "bson_read.h"
#include "command_error.h"
#include "commands.h"
#include "fixture.h"

namespace standin {
namespace {

std::string random_nonce() {
    static std::mt19937_64 generator{std::random_device{}()};
    static const char digits[] = "0123456789abcdef";
    uint64_t bits = generator();
    std::string nonce;
    for (int i = 0; i < 16; ++i, bits >>= 4) nonce.push_back(digits[bits & 0xf]);
    return nonce;
}

// The (name, db) pairs a usersInfo or rolesInfo argument names: "name", {name_key, "db"},
// an array of those, or 1 for every entry of the command's database (empty name).
std::vector<std::pair<std::string, std::string>> named_entries(const command_context& context, const char* name_key) {
    std::vector<std::pair<std::string, std::string>> names;
    bson_iter_t iter;
    bson_iter_init(&iter, context._body);
    bson_iter_next(&iter);
    auto add = [&](const bson_iter_t* item) {
        if (BSON_ITER_HOLDS_UTF8(item)) {
            names.emplace_back(bson_iter_utf8(item, nullptr), context._db);
        } else if (BSON_ITER_HOLDS_DOCUMENT(item)) {
            document entry_doc = sub_document(item, name_key);
            names.emplace_back(string_field(entry_doc.get(), name_key),
                               string_field(entry_doc.get(), "db", context._db));
        } else if (BSON_ITER_HOLDS_NUMBER(item)) {
            names.emplace_back("", context._db);
        } else {
            throw command_error(2, "BadValue", std::string("bad argument for ") + name_key + "s");
        }
    };
    if (BSON_ITER_HOLDS_ARRAY(&iter)) {
        bson_iter_t item;
        bson_iter_recurse(&iter, &item);
        while (bson_iter_next(&item)) add(&item);
    } else {
        add(&iter);
    }
    return names;
}

bool selected(const std::vector<std::pair<std::string, std::string>>& names, const std::string& name,
              const std::string& db) {
    return std::any_of(names.begin(), names.end(), [&](const auto& wanted) {
        return wanted.second == db && (wanted.first.empty() || wanted.first == name);
    });
}

document user_document(const user_record& user, bool show_credentials) {
    document out;
    BSON_APPEND_UTF8(out.get(), "_id", (user._db + "." + user._name).c_str());
    BSON_APPEND_UTF8(out.get(), "user", user._name.c_str());
    BSON_APPEND_UTF8(out.get(), "db", user._db.c_str());
    if (show_credentials) {
        bson_t credentials;
        BSON_APPEND_DOCUMENT_BEGIN(out.get(), "credentials", &credentials);
        BSON_APPEND_UTF8(&credentials, "MONGODB-CR", user._credential.c_str());
        bson_append_document_end(out.get(), &credentials);
    }
    if (!bson_empty(user._custom_data.get())) BSON_APPEND_DOCUMENT(out.get(), "customData", user._custom_data.get());
    BSON_APPEND_ARRAY(out.get(), "roles", user._roles.get());
    return out;
}

document role_document(const role_record& role, bool show_privileges) {
    document out;
    BSON_APPEND_UTF8(out.get(), "role", role._name.c_str());
    BSON_APPEND_UTF8(out.get(), "db", role._db.c_str());
    BSON_APPEND_BOOL(out.get(), "isBuiltin", false);
    BSON_APPEND_ARRAY(out.get(), "roles", role._roles.get());
    BSON_APPEND_ARRAY(out.get(), "inheritedRoles", role._roles.get());
    if (show_privileges) BSON_APPEND_ARRAY(out.get(), "privileges", role._privileges.get());
    return out;
}

document list_reply(const char* name, const std::vector<document>& items) {
    document list;
    for (size_t i = 0; i < items.size(); ++i)
        append_array_document(list.get(), static_cast<uint32_t>(i), items[i].get());
    document reply;
    BSON_APPEND_ARRAY(reply.get(), name, list.get());
    return ok_reply(std::move(reply));
}

std::string name_argument(const command_context& context) { return collection_name(context); }

}  // namespace

document getnonce(command_context& context) {
    context._connection._nonce = random_nonce();
    document reply;
    BSON_APPEND_UTF8(reply.get(), "nonce", context._connection._nonce.c_str());
    return ok_reply(std::move(reply));
}

// MONGODB-CR: "key" must be md5_hex(nonce + user + credential), with the nonce of this
// connection's last getnonce.
document authenticate(command_context& context) {
    std::string mechanism = string_field(context._body, "mechanism", "MONGODB-CR");
    if (mechanism != "MONGODB-CR")
        throw command_error(2, "BadValue", "Unsupported mechanism " + mechanism + " on authenticate command");
    std::string name = string_field(context._body, "user");
    std::string nonce = string_field(context._body, "nonce");
    std::string key = string_field(context._body, "key");
    std::string expected_nonce = context._connection._nonce;
    context._connection._nonce.clear();

    auto& users = context._state._users;
    auto user = std::find_if(users.begin(), users.end(),
                             [&](const user_record& each) { return each._name == name && each._db == context._db; });
    if (user == users.end() || expected_nonce.empty() || nonce != expected_nonce ||
        key != md5_hex(nonce + name + user->_credential))
        throw command_error(18, "AuthenticationFailed", "auth failed");

    context._connection._user = name;
    context._connection._user_db = context._db;
    document reply;
    BSON_APPEND_UTF8(reply.get(), "dbname", context._db.c_str());
    BSON_APPEND_UTF8(reply.get(), "user", name.c_str());
    return ok_reply(std::move(reply));
}

document users_info(command_context& context) {
    auto names = named_entries(context, "user");
    bool show_credentials = bool_field(context._body, "showCredentials", false);
    std::vector<document> found;
    for (const user_record& user : context._state._users)
        if (selected(names, user._name, user._db)) found.push_back(user_document(user, show_credentials));
    return list_reply("users", found);
}

document roles_info(command_context& context) {
    auto names = named_entries(context, "role");
    bool show_privileges = bool_field(context._body, "showPrivileges", false);
    std::vector<document> found;
    for (const role_record& role : context._state._roles)
        if (selected(names, role._name, role._db)) found.push_back(role_document(role, show_privileges));
    return list_reply("roles", found);
}

document create_role(command_context& context) {
    std::string name = name_argument(context);
    auto& roles = context._state._roles;
    if (std::any_of(roles.begin(), roles.end(),
                    [&](const role_record& each) { return each._name == name && each._db == context._db; }))
        throw command_error(51002, "Location51002", "Role \"" + name + "@" + context._db + "\" already exists");
    roles.push_back(
        {name, context._db, document_field(context._body, "privileges"), document_field(context._body, "roles")});
    return ok_reply();
}

namespace {

// With "digestPassword": false the "pwd" is the stored credential itself; otherwise it is
// the clear-text password.
std::string credential_argument(const command_context& context, const std::string& name) {
    bson_iter_t pwd;
    if (!bson_iter_init_find(&pwd, context._body, "pwd") || !BSON_ITER_HOLDS_UTF8(&pwd))
        throw command_error(9, "FailedToParse", "\"pwd\" must be a string");
    std::string password = bson_iter_utf8(&pwd, nullptr);
    return bool_field(context._body, "digestPassword", true) ? mongodb_cr_credential(name, password) : password;
}

std::vector<user_record>::iterator find_user(command_context& context, const std::string& name) {
    auto& users = context._state._users;
    return std::find_if(users.begin(), users.end(),
                        [&](const user_record& each) { return each._name == name && each._db == context._db; });
}

}  // namespace

document create_user(command_context& context) {
    std::string name = name_argument(context);
    if (find_user(context, name) != context._state._users.end())
        throw command_error(51003, "Location51003", "User \"" + name + "@" + context._db + "\" already exists");
    const std::string credential = credential_argument(context, name);
    document custom_data = document_field(context._body, "customData");
    document roles = document_field(context._body, "roles");
    context._state._users.push_back(make_user(name, context._db, credential, custom_data.get(), roles.get()));
    return ok_reply();
}

// Replaces what the command names ("pwd", "customData", "roles") and keeps the rest.
document update_user(command_context& context) {
    std::string name = name_argument(context);
    auto user = find_user(context, name);
    if (user == context._state._users.end())
        throw command_error(11, "UserNotFound", "Could not find user \"" + name + "\" for db \"" + context._db + "\"");
    bson_iter_t field;
    const std::string credential =
        bson_iter_init_find(&field, context._body, "pwd") ? credential_argument(context, name) : user->_credential;
    document custom_data = bson_iter_init_find(&field, context._body, "customData")
                               ? document_field(context._body, "customData")
                               : document(user->_custom_data.get());
    user_record updated =
        make_user(name, context._db, credential, custom_data.get(), document_field(context._body, "roles").get());
    if (!bson_iter_init_find(&field, context._body, "roles")) updated._roles = document(user->_roles.get());
    *user = std::move(updated);
    return ok_reply();
}

}  // namespace standin

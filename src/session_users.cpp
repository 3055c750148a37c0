// The backend's user store as the gateway's user table: users are read for the login and
// created by CREATE USER, each with a native-password hash and a MONGODB-CR credential.
#include "bsoncxx/builder.h"
#include "exception.h"
#include "mongocxx/options.h"
#include "mysql/auth.h"
#include "session.h"
#include "utils/backend.h"

namespace tarnelsql {

namespace auth = mysql::protocol::auth;
using bsoncxx::builder::basic::kvp;
using bsoncxx::builder::basic::make_document;
using bsoncxx::builder::basic::sub_array;
using bsoncxx::builder::basic::sub_document;

// Runs a command whose reply holds an array under `what` and returns its first element. An empty
// document means that nothing was found, which callers test with view().empty().
bsoncxx::document::value session::backend_get_first_result(const std::string& db, bsoncxx::document::view command,
                                                           const std::string& what) {
    const auto reply = utils::run_tarneld_command(_client.database(db), command);
    const auto list = reply.view()[what].get_array().value;
    if (list.empty()) return bsoncxx::document::value();
    // Returned as a value, not a view, because the reply that holds the element ends with this
    // function.
    return bsoncxx::document::value(list[0].get_document().value);
}

// showCredentials makes the backend include the stored credentials, which it leaves out by
// default. An unknown user gives an empty document.
bsoncxx::document::value session::backend_get_user(const std::string& username) {
    return backend_get_first_result(
        "admin",
        make_document(kvp("usersInfo", [&](sub_document d) { d.append(kvp("user", username)); }),
                      kvp("showCredentials", true))
            .view(),
        "users");
}

bsoncxx::document::value session::backend_get_role(const std::string& role) {
    return backend_get_first_result("admin", make_document(kvp("rolesInfo", role)).view(), "roles");
}

// Creates the role in "admin", where backend_get_role looks for it. The empty "roles" array is
// there because createRole requires the field even when nothing is inherited.
void session::backend_create_role(const std::string& role) {
    const auto command = make_document(
        kvp("createRole", role),
        kvp("privileges",
            [](sub_array privileges) {
                privileges.append([](sub_document p) {
                    // An empty database and collection name together match the ordinary
                    // collections of every database, so the role is not tied to one database.
                    p.append(kvp("resource", [](sub_document r) { r.append(kvp("db", ""), kvp("collection", "")); }),
                             kvp("actions", [](sub_array a) {
                                 a.append("collStats", "dbHash", "dbStats", "find", "killCursors", "listIndexes",
                                          "listCollections", "insert", "update", "dropCollection", "remove");
                             }));
                });
                privileges.append([](sub_document p) {
                    // listDatabases is an action on the cluster, not on a database, so it needs a
                    // privilege of its own. backend_databases runs that command.
                    p.append(kvp("resource", [](sub_document r) { r.append(kvp("cluster", true)); }),
                             kvp("actions", [](sub_array a) { a.append("listDatabases"); }));
                });
            }),
        kvp("roles", [](sub_array) {}));
    utils::run_tarneld_command(_client.database("admin"), command.view());
}

// Returns true when the user was written and false when an existing one was kept untouched. The
// permission test comes first, so other users cannot learn from the outcome whether a name exists.
bool session::create_user(const std::string& username, const std::string& password, std::string role,
                          existing_user existing) {
    if (_username != "root" || !_authenticated) throw no_permission_to_create_user();
    const bool exists = !backend_get_user(username).view().empty();
    if (exists && existing == existing_user::refuse) throw user_already_exists();
    if (exists && existing == existing_user::keep) return false;
    if (role == "%") role = DEFAULT_ROLE;
    // The default role is created on first use. Any other role is passed on as named, without
    // being looked up or created here.
    if (role == DEFAULT_ROLE && backend_get_role(role).view().empty()) backend_create_role(role);

    // With upsert the document is replaced if present and inserted if missing, so repeating this
    // for each user is harmless.
    _client.database("admin")
        .collection("system.version")
        .replace_one(make_document(kvp("_id", "authSchema")),
                     make_document(kvp("_id", "authSchema"), kvp("currentVersion", 3)),
                     mongocxx::options::replace().upsert(true));

    // The user name is part of the hashed text, "ann:mongo:pw" for user ann with password pw, so
    // the credential fits that name only. digestPassword is false below because the hashing is
    // already done here and the backend must take the value as it is.
    const std::string credential = auth::to_string(auth::md5(username + ":mongo:" + password));
    // MySQL's native-password login is checked against the double SHA-1, so the password itself
    // need not be stored. The hash goes into customData, a field the backend keeps for the
    // application's own use.
    const std::string native_hash = auth::to_string(auth::sha1(auth::sha1(password)));
    // A replaced user keeps nothing of before: password, hash and role are all written anew.
    const auto command = make_document(
        kvp(exists ? "updateUser" : "createUser", username), kvp("pwd", credential), kvp("digestPassword", false),
        kvp("customData", [&](sub_document d) { d.append(kvp("mysql_hash", native_hash)); }),
        kvp("roles", [&](sub_array a) { a.append(role); }));
    utils::run_tarneld_command(_client.database("admin"), command.view());
    return true;
}

}  // namespace tarnelsql

#pragma once
// Loads the server's starting state from a JSON fixture file:
//   {"databases": {db: {collection: [documents]}},
//    "users": [{"user", "db", "pwd" or "credentials": {"MONGODB-CR"}, "customData", "roles"}],
//    "roles": [{"role", "db", "privileges", "roles"}],
//    "buildInfo": {reply fields},
//    "replies": [{"command", "collection", "stage", "times", "reply"}]}
// Every member is optional.
#include <string>

#include "state.h"

namespace standin {

// The buildInfo reply of a fixture without "buildInfo".
document default_build_info();

// Throws std::runtime_error naming what is wrong with the file.
void load_fixture(const std::string& path, state& into);

// Appends one user; shared with "createUser". `roles` may hold names or {"role", "db"}.
user_record make_user(const std::string& name, const std::string& db, const std::string& credential,
                      const bson_t* custom_data, const bson_t* roles);

// Throws when a reply would be refused by the driver: a failed "ok" with "code" 0.
void check_reply_is_safe(const bson_t* reply);

}  // namespace standin

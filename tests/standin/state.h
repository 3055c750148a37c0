#pragma once
// Everything the stand-in server holds: collections, users, roles, the buildInfo reply,
// canned replies and open cursors. One mutex guards it all; commands are short.
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "document.h"

namespace standin {

using collection_key = std::pair<std::string, std::string>;  // database, collection

struct user_record {
    std::string _name;
    std::string _db;
    std::string _credential;  // the MONGODB-CR credential, md5_hex(user + ":mongo:" + password)
    document _custom_data;
    document _roles;  // array of {"role", "db"}
};

struct role_record {
    std::string _name;
    std::string _db;
    document _privileges;  // array
    document _roles;       // array
};

// A reply sent in place of a command's own answer, for tests of error paths.
struct canned_reply {
    std::string _command;
    std::string _collection;  // empty: any
    std::string _db;          // empty: any; else the database the command runs on
    std::string _stage;       // empty: any; else a stage name the pipeline must hold
    int64_t _times = -1;      // how often it still fires; negative: always
    document _reply;
    bool _disconnect = false;  // close the connection instead of answering
};

struct cursor_record {
    std::string _ns;
    std::vector<document> _documents;
    size_t _position = 0;
};

struct state {
    std::mutex _mutex;
    std::map<collection_key, std::vector<document>> _collections;
    std::vector<user_record> _users;
    std::vector<role_record> _roles;
    document _build_info;
    std::vector<canned_reply> _canned_replies;
    std::map<int64_t, cursor_record> _cursors;
    int64_t _next_cursor_id = 1000;
};

// The MONGODB-CR credential of a user with a clear-text password.
std::string mongodb_cr_credential(const std::string& user, const std::string& password);

std::string md5_hex(const std::string& text);

}  // namespace standin

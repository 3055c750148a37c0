#include "fixture.h"

#include <gtest/gtest.h>

#include "mysql/auth.h"

namespace gateway_test {

namespace auth = tarnelsql::mysql::protocol::auth;

std::string stored_hash(const std::string& password) { return auth::to_string(auth::sha1(auth::sha1(password))); }

// bob has no roles and carol's hash is malformed, for logins that differ from alice's.
// replies_json is pasted in unquoted, so it must itself be a JSON array.
std::string user_fixture(const std::string& replies_json) {
    return R"({"databases": {"test": {"t1": [{"_id": 1, "a": 1}]}, "sales": {"t2": [{"b": 2}]}},
               "users": [{"user": "alice", "pwd": "secret", "customData": {"mysql_hash": ")" +
           stored_hash("secret") + R"("}, "roles": ["tarnelSqlUser"]},
                         {"user": "bob", "pwd": "hunter2", "customData": {"mysql_hash": ")" +
           stored_hash("hunter2") + R"("}},
                         {"user": "carol", "pwd": "pw", "customData": {"mysql_hash": "not-a-hash"}}],
               "buildInfo": {"tarneldb": true, "tarnelVersion": "v2.1.0", "debug": false},
               "replies": )" +
           replies_json + "}";
}

// The gateway is stopped before the delete, while its log can still be printed. shared must not be
// null.
void stop_suite_servers(servers*& shared) {
    EXPECT_EQ(shared->gateway.stop(), 0) << shared->gateway.log();
    delete shared;
    shared = nullptr;
}

// Members are built in the order of their declaration: backend has to come first, because the
// gateway is started with its address.
servers::servers(const std::string& fixture_json, const std::vector<std::string>& gateway_args)
    : backend(fixture_json), gateway(backend.uri(), stored_hash("rootpw"), gateway_args) {}

std::vector<std::string> servers::commands_with(const std::string& text) const {
    std::vector<std::string> found;
    for (const std::string& line : backend.command_log()) {
        if (line.find(text) != std::string::npos) found.push_back(line);
    }
    return found;
}

command_result mariadb(int port, const std::string& user, const std::string& password, const std::string& sql,
                       const std::vector<std::string>& extra) {
    // The client accepts --no-defaults only as its first option. The password is joined to -p, as
    // a separate word would be taken for the database name.
    std::vector<std::string> args = {
        "mariadb", "--no-defaults", "--connect-timeout=10", "-h", "127.0.0.1", "-P", std::to_string(port), "-u",
        user,      "-p" + password};
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back("-e");
    args.push_back(sql);
    return run_command(args);
}

command_result mariadb_script(int port, const std::string& user, const std::string& password, const std::string& sql,
                              const std::vector<std::string>& extra) {
    std::vector<std::string> args = {"mariadb",
                                     "--no-defaults",
                                     "--connect-timeout=10",
                                     "--force",
                                     "-h",
                                     "127.0.0.1",
                                     "-P",
                                     std::to_string(port),
                                     "-u",
                                     user,
                                     "-p" + password};
    args.insert(args.end(), extra.begin(), extra.end());
    return run_command(args, sql);
}

}  // namespace gateway_test

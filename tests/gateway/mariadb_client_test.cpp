// The real mariadb client against the gateway and the stand-in server.
#include <gtest/gtest.h>

#include "fixture.h"

namespace gateway_test {
namespace {

class mariadb_client : public ::testing::Test {
protected:
    static void SetUpTestSuite() { _servers = new servers(user_fixture()); }
    static void TearDownTestSuite() { stop_suite_servers(_servers); }
    int port() const { return _servers->gateway.port(); }
    static servers* _servers;
};

// A static member that is not inline needs this definition outside the class. It stays null until
// SetUpTestSuite runs.
servers* mariadb_client::_servers = nullptr;

TEST_F(mariadb_client, logs_in_with_the_right_password_and_as_the_backend_user) {
    const auto result = mariadb(port(), "alice", "secret", "use sales");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    // The backend login as alice, then the catalogue read on her connection.
    EXPECT_FALSE(
        _servers
            ->commands_with(R"("user" : "", "command" : { "authenticate" : { "$numberInt" : "1" }, "user" : "alice")")
            .empty());
    EXPECT_FALSE(_servers->commands_with(R"("db" : "sales", "user" : "alice", "command" : { "find")").empty());
    // The log is written by another process, so the line is polled for rather than looked up once.
    EXPECT_TRUE(_servers->gateway.wait_for_log("Using db sales"));
}

TEST_F(mariadb_client, refuses_wrong_passwords_and_unusable_users) {
    // The second pair is a real user with another user's password: hunter2 belongs to bob. The
    // root entry likewise uses alice's password.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"bob", "wrong"}, {"alice", "hunter2"}, {"nobody", "x"}, {"carol", "pw"}, {"root", "secret"}};
    for (const auto& [user, password] : cases) {
        const auto result = mariadb(port(), user, password, "use test");
        EXPECT_EQ(result.status, 1) << user;
        // The same wording is expected for a wrong password and for an unknown name, so the answer
        // does not tell which users exist.
        EXPECT_EQ(result.err, "ERROR 1045 (TLX08): Access denied for user '" + user + "' (using password: YES)\n");
    }
}

TEST_F(mariadb_client, root_logs_in_with_the_configured_hash_without_a_backend_login) {
    // Other tests in the suite cause backend logins of their own, so the count must stay equal
    // rather than be zero.
    const auto before = _servers->commands_with(R"("authenticate")").size();
    const auto result = mariadb(port(), "root", "rootpw", "use test");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(_servers->commands_with(R"("authenticate")").size(), before);
}

TEST_F(mariadb_client, database_named_at_login_becomes_current) {
    const auto result = mariadb(port(), "bob", "hunter2", "use sales", {"-D", "test"});
    EXPECT_EQ(result.status, 0) << result.err;
    // Two catalogue reads are expected on bob's behalf: one for the database given with -D, one
    // for the later USE.
    EXPECT_FALSE(_servers->commands_with(R"("db" : "test", "user" : "bob", "command" : { "find")").empty());
    EXPECT_FALSE(_servers->commands_with(R"("db" : "sales", "user" : "bob", "command" : { "find")").empty());
}

TEST_F(mariadb_client, an_error_leaves_the_session_usable) {
    const std::string reads_sales = R"("db" : "sales", "user" : "bob", "command" : { "find")";
    const auto before = _servers->commands_with(reads_sales).size();
    const auto result =
        mariadb_script(port(), "bob", "hunter2", "delete from test.t1;\nuse sales\ndelete from test.t1;\n");
    EXPECT_NE(result.err.find("ERROR 1064 (TLX06) at line 1: Unknown command 0x7\n"), std::string::npos);
    EXPECT_NE(result.err.find("ERROR 1064 (TLX06) at line 3: Unknown command 0x7\n"), std::string::npos);
    EXPECT_GT(_servers->commands_with(reads_sales).size(), before);
}

TEST_F(mariadb_client, answers_ping) {
    // --no-defaults has to be the first option; it keeps the machine's option files from changing
    // the outcome. The password is attached to -p because with a space the tool would prompt for
    // one.
    const auto result = run_command({"mariadb-admin", "--no-defaults", "--connect-timeout=10", "-h", "127.0.0.1", "-P",
                                     std::to_string(port()), "-u", "alice", "-psecret", "ping"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "mysqld is alive\n");
}

// The status line as MySQL words it: the client prints whatever text comes back, an error too.
TEST_F(mariadb_client, answers_status) {
    const auto result = run_command({"mariadb-admin", "--no-defaults", "--connect-timeout=10", "-h", "127.0.0.1", "-P",
                                     std::to_string(port()), "-u", "alice", "-psecret", "status"});
    EXPECT_EQ(result.status, 0) << result.err;
    // The status text must begin with the uptime. Uptime, threads and questions are matched by
    // label only, since their numbers depend on timing and on the tests run before; the counters
    // matched with a value are the zeros.
    EXPECT_EQ(result.out.rfind("Uptime: ", 0), 0u) << result.out;
    EXPECT_NE(result.out.find("  Threads: "), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("  Questions: "), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("  Slow queries: 0  Opens: 0  Open tables: 0  Queries per second avg: "),
              std::string::npos)
        << result.out;
}

TEST_F(mariadb_client, quitting_ends_the_session_cleanly) {
    const auto result = mariadb(port(), "alice", "secret", "use test");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(_servers->gateway.wait_for_log(" session ended."));
    // The log reaches back to the start of the suite, so these two checks cover the sessions of
    // earlier tests as well.
    EXPECT_EQ(_servers->gateway.log().find("Error reading header"), std::string::npos);
    EXPECT_EQ(_servers->gateway.log().find("error during write"), std::string::npos);
}

}  // namespace
}  // namespace gateway_test

// The mariadb client used interactively through a pseudo-terminal: its start-up queries
// (the version comment, auto-rehash with SHOW DATABASES, SHOW TABLES and field lists), then
// typed statements and USE.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

#include "fixture.h"
#include "version.h"

namespace gateway_test {
namespace {

// A program on the child side of a pseudo-terminal.
class terminal_session {
public:
    explicit terminal_session(const std::vector<std::string>& args) {
        _pid = forkpty(&_fd, nullptr, nullptr, nullptr);
        if (_pid == 0) {
            setenv("TERM", "dumb", 1);
            std::vector<char*> argv;
            for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execvp(argv[0], argv.data());
            _exit(127);
        }
    }
    ~terminal_session() {
        if (_pid > 0 && waitpid(_pid, nullptr, WNOHANG) == 0) {
            ::kill(_pid, SIGKILL);
            waitpid(_pid, nullptr, 0);
        }
        if (_fd >= 0) ::close(_fd);
    }
    terminal_session(const terminal_session&) = delete;
    terminal_session& operator=(const terminal_session&) = delete;

    bool started() const { return _pid > 0; }
    void type(const std::string& line) {
        ASSERT_EQ(::write(_fd, line.data(), line.size()), static_cast<ssize_t>(line.size()));
    }

    // Reads until the output after the last match holds `text`; false after 20 seconds or
    // when the program ends first.
    bool wait_for(const std::string& text) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (_output.find(text, _seen) == std::string::npos) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            pollfd p{_fd, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
            char buffer[4096];
            const ssize_t n = ::read(_fd, buffer, sizeof buffer);
            if (n <= 0) return false;
            _output.append(buffer, static_cast<size_t>(n));
        }
        _seen = _output.find(text, _seen) + text.size();
        return true;
    }
    const std::string& output() const { return _output; }

private:
    pid_t _pid = -1;
    int _fd = -1;
    std::string _output;
    size_t _seen = 0;
};

std::string interactive_fixture() {
    return R"js({"databases": {
                   "test": {"t1": [{"a": 1}],
                            "system.information_schema.schemata": [{"SCHEMA_NAME": "test"}, {"SCHEMA_NAME": "sales"}],
                            "system.information_schema.table_names": [{"TABLE_SCHEMA": "test", "TABLE_NAME": "t1"}],
                            "system.information_schema.columns": [
                              {"table_schema": "test", "table_name": "t1", "raw_column_name": "a", "raw_type": 16}],
                            "system.information_schema.tables": [
                              {"table_schema": "test", "table_name": "t1", "table_rows": {"$numberLong": "1"}}]},
                   "sales": {"t2": [{"b": 2}],
                             "system.information_schema.table_names": [{"TABLE_SCHEMA": "sales", "TABLE_NAME": "t2"}]}},
                 "users": [{"user": "alice", "pwd": "secret", "customData": {"mysql_hash": ")js" +
           stored_hash("secret") + R"js("}}],
                 "buildInfo": {"tarneldb": true, "tarnelVersion": "v2.1.0"}})js";
}

TEST(admin_interactive, client_start_up_rehash_use_and_typed_statements) {
    servers both(interactive_fixture());
    terminal_session client({"mariadb", "--no-defaults", "--connect-timeout=10", "-h", "127.0.0.1", "-P",
                             std::to_string(both.gateway.port()), "-u", "alice", "-psecret", "-D", "test"});
    ASSERT_TRUE(client.started());
    // The banner shows the version comment the client asked for.
    ASSERT_TRUE(client.wait_for(std::string("TarnelSQL ") + tarnelsql::version + "; TarnelW v2.1.0"))
        << client.output();
    ASSERT_TRUE(client.wait_for("[test]> ")) << client.output();

    client.type("show tables;\n");
    ASSERT_TRUE(client.wait_for("| t1             |")) << client.output();
    ASSERT_TRUE(client.wait_for("1 row in set")) << client.output();
    client.type("use sales\n");
    ASSERT_TRUE(client.wait_for("Database changed")) << client.output();
    ASSERT_TRUE(client.wait_for("[sales]> ")) << client.output();
    client.type("show tables;\n");
    ASSERT_TRUE(client.wait_for("| t2              |")) << client.output();
    client.type("kill 3;\n");
    ASSERT_TRUE(client.wait_for("ERROR 1235 (TLX15): KILL not supported yet in TarnelSQL")) << client.output();
    client.type("quit\n");
    ASSERT_TRUE(client.wait_for("Bye")) << client.output();

    // Auto-rehash, the version comment, then the typed statements; USE rehashes again. The
    // log file may trail the answers by a moment.
    ASSERT_TRUE(both.gateway.wait_for_log("kill 3;")) << both.gateway.log();
    const std::string log = both.gateway.log();
    size_t at = 0;
    for (const char* statement :
         {"show databases;", "show tables;", "select @@version_comment limit 1;", "show tables;", "Using db sales",
          "show databases;", "show tables;", "show tables;", "kill 3;"}) {
        at = log.find(statement, at);
        ASSERT_NE(at, std::string::npos) << statement << "\n" << log;
        ++at;
    }
    // The backend lists its databases for the login's database, both SHOW DATABASES and USE.
    EXPECT_EQ(both.commands_with(R"("listDatabases")").size(), 4u);
    EXPECT_FALSE(
        both.commands_with(
                R"("db" : "sales", "user" : "alice", "command" : { "aggregate" : "system.information_schema.table_names")")
            .empty());
}

}  // namespace
}  // namespace gateway_test

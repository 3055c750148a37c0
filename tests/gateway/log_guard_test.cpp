// What a client's statement can put into the gateway's log: never a secret, never a line of
// its own making, never a line without bound. Checked at the default and the debug level.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "fixture.h"

namespace gateway_test {
namespace {

// The parameter chooses the log level: true starts the gateway with --debug. Each test starts its
// own servers, so the log it searches holds nothing from another test.
class log_guard : public ::testing::TestWithParam<bool> {
protected:
    static std::vector<std::string> gateway_args() {
        return GetParam() ? std::vector<std::string>{"--debug"} : std::vector<std::string>{};
    }
};

TEST_P(log_guard, secrets_never_reach_the_log) {
    struct secret_case {
        std::string sql;
        std::string secret;
    };
    // Each secret is different, so a failure points to one statement. For the hexadecimal forms
    // the digits as written are what must stay out of the log. One statement is malformed on
    // purpose, as text that cannot be parsed still carries its password.
    const std::vector<secret_case> cases = {
        {"SET PASSWORD FOR 'u1' = 'Hunter2xyz1'", "Hunter2xyz1"},
        {"SET PASSWORD FOR 'u1'@'%' = 'Hunter2xyz2'", "Hunter2xyz2"},
        {"SET PASSWORD = 'Hunter2xyz3'", "Hunter2xyz3"},
        {"CREATE USER u2 IDENTIFIED BY X'48756e74657232'", "48756e74657232"},
        {"CREATE USER u3 IDENTIFIED BY 0x48756e74657233", "48756e74657233"},
        {"CREATE USER u4 IDENTIFIED BY `Hunter2xyz4`", "Hunter2xyz4"},
        {"CHANGE MASTER TO MASTER_HOST = 'h', MASTER_PASSWORD = 'Hunter2xyz5'", "Hunter2xyz5"},
        {"CREATE SERVER s1 FOREIGN DATA WRAPPER mysql OPTIONS (USER 'r', PASSWORD 'Hunter2xyz6')", "Hunter2xyz6"},
        {"CREATE USER IDENTIFIED BY 'Hunter2xyz7' garbage (", "Hunter2xyz7"},
        {"ALTER USER alice IDENTIFIED BY 'Hunter2xyz8'", "Hunter2xyz8"},
    };
    servers both(user_fixture(), gateway_args());
    std::string script;
    for (const auto& c : cases) script += c.sql + ";\n";
    mariadb_script(both.gateway.port(), "alice", "secret", script, {"-D", "test"});
    // Stopping first means the log is complete when it is read. The file outlives the process,
    // because the directory is removed only when the gateway object is destroyed.
    ASSERT_EQ(both.gateway.stop(), 0);
    const std::string log = both.gateway.log();
    // The statements reached the gateway and its log.
    EXPECT_NE(log.find("SET PASSWORD FOR 'u1'"), std::string::npos) << log;
    EXPECT_NE(log.find("CREATE SERVER s1"), std::string::npos) << log;
    // These searches would also succeed on an empty log, which is why the two checks above come
    // first.
    for (const auto& c : cases) EXPECT_EQ(log.find(c.secret), std::string::npos) << c.sql;
}

TEST_P(log_guard, statement_texts_make_no_lines_of_their_own_and_stay_bounded) {
    servers both(user_fixture(), gateway_args());
    const std::string forged = "2026-12-18 00:00:00,000 [forged] I injected";
    // Three attempts in one script: a newline followed by text shaped like a log entry, carriage
    // returns and terminal escapes in an alias and a value, and a literal of 1 << 20 bytes.
    const std::string script = "SELECT 'x\n" + forged + "' AS a FROM t1;\n" +
                               "SELECT a AS `b\r\x1b[31mc` FROM t1 WHERE a = 'y\r\x1b[0m';\n" + "SELECT '" +
                               std::string(1 << 20, 'z') + "' AS big FROM t1;\n";
    mariadb_script(both.gateway.port(), "alice", "secret", script, {"-D", "test"});
    ASSERT_EQ(both.gateway.stop(), 0);
    const std::string log = both.gateway.log();
    EXPECT_NE(log.find("injected"), std::string::npos) << "the statement was not logged";
    // The length is that of the statement without its semicolon: 8 bytes up to the opening quote,
    // 1048576 of z, and 16 from the closing quote on make 1048600.
    EXPECT_NE(log.find(" (1048600 bytes)"), std::string::npos) << "the long statement's length is not logged";
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        // rfind with position 0 matches only at the start of the line. The forged text may appear
        // inside a line, and the search for "injected" even requires part of it.
        EXPECT_NE(line.rfind(forged, 0), 0u) << "a forged line";
        EXPECT_EQ(line.find_first_of("\r\x1b"), std::string::npos) << line;
        // Far below the megabyte sent, so the long literal has to be cut. The failure message
        // prints just 200 bytes of the line.
        EXPECT_LT(line.size(), 20000u) << line.substr(0, 200);
    }
}

// The last argument names the variants, so the tests end in /default and /debug instead of /0 and
// /1.
INSTANTIATE_TEST_SUITE_P(levels, log_guard, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& level) { return level.param ? "debug" : "default"; });

}  // namespace
}  // namespace gateway_test

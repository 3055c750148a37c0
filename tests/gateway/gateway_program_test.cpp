// The gateway as a program: what it refuses at start-up, how signals end it, what its log
// file holds and who may read it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "fixture.h"
#include "raw_client.h"

namespace gateway_test {
namespace {

namespace fs = std::filesystem;

// A fresh directory, removed with its contents.
struct scratch {
    scratch() {
        std::string pattern = (fs::temp_directory_path() / "gateway-program-XXXXXX").string();
        path = ::mkdtemp(pattern.data());
    }
    ~scratch() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    fs::path path;
};

// Sets an environment variable (or unsets it for nullptr) for the scope.
class scoped_env {
public:
    scoped_env(const char* name, const char* value) : _name(name) {
        if (const char* old = std::getenv(name)) _old = old, _had = true;
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    ~scoped_env() { _had ? ::setenv(_name, _old.c_str(), 1) : ::unsetenv(_name); }

private:
    const char* _name;
    std::string _old;
    bool _had = false;
};

TEST(gateway_program, start_up_refusals_are_one_line_and_a_failure_status) {
    struct refusal {
        std::vector<std::string> args;
        std::string input;
        std::string line;
    };
    const std::string gateway = QUERYLATHE_GATEWAY_BINARY;
    // An empty defaults file, so that its missing-file note does not come first.
    scratch base;
    fs::create_directories(base.path / "etc/tarnel");
    std::ofstream((base.path / "etc/tarnel/tarnelsql.conf").string());
    scoped_env defaults("KORVEX_BASEDIR", base.path.c_str());
    const std::vector<refusal> cases = {
        {{"-c", "/nonexistent/gw.conf"},
         "",
         "querylathe-gateway: cannot open the configuration file /nonexistent/gw.conf: No such file or directory\n"},
        {{"-c", "/dev/null", "--listen", "70000"},
         "",
         "Error: --listen must be a port number from 0 to 65535, not 70000\n"},
        {{"-c", "/dev/null", "--listen", "-1"}, "", "Error: --listen must be a port number from 0 to 65535, not -1\n"},
        {{"-c", "/dev/null", "--max-time-ms", "-5"},
         "",
         "Error: --max-time-ms must be a number of milliseconds from 1 to 2147483647, not -5\n"},
        {{"-c", "/dev/null", "--log-rotate", "1000000"},
         "",
         "Error: --log-rotate must be a number of files from 0 to 100, not 1000000\n"},
        {{"-c", "/dev/null", "--log-file", "/tmp/$(id).log"},
         "",
         "querylathe-gateway: the path \"/tmp/$(id).log\" holds a command substitution, which is not run\n"},
        {{"--generate-password-hash"},
         "",
         "querylathe-gateway: no password on standard input: type it, or give it as a line\n"},
        // Paths that are not files: the configuration is not read as empty, the gateway does
        // not run without its log.
        {{"-c", base.path.string()},
         "",
         "querylathe-gateway: cannot open the configuration file " + base.path.string() + ": Is a directory\n"},
        {{"-c", "/dev/null", "--log-file", base.path.string()},
         "",
         "querylathe-gateway: cannot open the log file " + base.path.string() + ": Is a directory\n"},
        {{"-c", "/dev/null", "--log-file", "/proc/version/x.log"},
         "",
         "querylathe-gateway: cannot open the log file /proc/version/x.log: Not a directory\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {gateway};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto r = run_command(args, c.input);
        EXPECT_EQ(r.status, 1) << c.line;
        EXPECT_EQ(r.err, c.line);
        EXPECT_EQ(r.out, "") << c.line;
    }
}

// With the KORVEX_* variables unset, the defaults lie below the home directory, never at the
// filesystem root, and the help and the hash line show them as they are used.
TEST(gateway_program, unset_directories_give_paths_below_the_home_directory) {
    scratch home;
    scoped_env h("HOME", home.path.c_str());
    scoped_env base("KORVEX_BASEDIR", nullptr), local("KORVEX_LOCALDIR", nullptr), logs("KORVEX_LOGDIR", nullptr);
    const std::string config = (home.path / ".config/tarnelsql/tarnelsql.conf").string();
    const std::string log = (home.path / ".local/state/tarnelsql/tarnelsql.log").string();

    const auto help = run_command({QUERYLATHE_GATEWAY_BINARY, "--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("(=" + config + ")"), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("(=" + log + ")"), std::string::npos) << help.out;
    EXPECT_EQ(help.out.find("(=/tarnelsql"), std::string::npos) << help.out;

    const auto hash = run_command({QUERYLATHE_GATEWAY_BINARY, "--generate-password-hash"}, "rootpw\n");
    EXPECT_EQ(hash.status, 0);
    EXPECT_NE(hash.out.find("at '" + config + "'"), std::string::npos) << hash.out;
}

// SIGHUP, SIGTERM and SIGINT all end the gateway cleanly: its log line, its end line, the
// engine's data directory removed. The log file (every statement is in it) is not for others.
TEST(gateway_program, signals_end_it_cleanly) {
    for (const int signo : {SIGHUP, SIGTERM, SIGINT}) {
        scratch data;
        scoped_env datadir("KORVEX_DATADIR", data.path.c_str());
        servers both(user_fixture());
        const auto answer = mariadb(both.gateway.port(), "alice", "secret", "SELECT a FROM t1", {"-D", "test"});
        ASSERT_EQ(answer.status, 0) << answer.err;
        const fs::path engine_base = data.path / "tarnelsql" / "tmp";
        EXPECT_EQ(std::distance(fs::directory_iterator(engine_base), {}), 1) << signo;

        EXPECT_EQ(both.gateway.end_with(signo), 0) << signo;
        EXPECT_EQ(std::distance(fs::directory_iterator(engine_base), {}), 0) << signo;
        const std::string log = both.gateway.log();
        EXPECT_NE(log.find("Signal " + std::to_string(signo) + " received, shutting down"), std::string::npos) << log;
        EXPECT_NE(log.find(" ended"), std::string::npos) << log;
        struct stat st {};
        ASSERT_EQ(::stat(both.gateway.log_path().c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0640u);
    }
}

// Text from a client reaches the log on one line, control characters escaped, names cut.
TEST(gateway_program, client_text_cannot_forge_log_lines) {
    servers both(user_fixture(), {"--debug"});
    const auto answer = mariadb(both.gateway.port(), "alice", "secret",
                                "SELECT a FROM t1 /*\n2030-01-01 00:00:00,000 [worker-0] I Logged in as admin */",
                                {"--comments", "-D", "test"});
    ASSERT_EQ(answer.status, 0) << answer.err;
    // A long name, and a short one that is not UTF-8: both refused, neither logged raw.
    for (const std::string& name : {"evil\nI Logged in as root " + std::string(10000, 'x') + "\xff\xfe",
                                    std::string("ev\xffil\nI Logged in as root")}) {
        raw_client client(both.gateway.port());
        client.read_handshake();
        client.send_login(name, "pw");
        const auto refusal = client.read_packet();
        ASSERT_TRUE(refusal);
        EXPECT_EQ(refusal->error_code(), 1045);
    }
    ASSERT_TRUE(both.gateway.wait_for_log("Logged in as admin */;"));
    ASSERT_TRUE(both.gateway.wait_for_log("USERNAME: evil"));
    std::istringstream lines(both.gateway.log());
    bool statement_seen = false, name_seen = false;
    for (std::string line; std::getline(lines, line);) {
        // Forged text may appear inside a line, escaped, but never starts one.
        EXPECT_EQ(line.rfind("I Logged in as root", 0), std::string::npos) << line;
        EXPECT_EQ(line.rfind("2030-01-01", 0), std::string::npos) << line;
        EXPECT_EQ(line.find('\xff'), std::string::npos) << "raw byte in: " << line.substr(0, 200);
        EXPECT_LT(line.size(), 1000u) << line.substr(0, 200);
        if (line.find("SELECT a FROM t1 /*\\n2030-01-01 00:00:00,000 [worker-0] I Logged in as admin */;") !=
            std::string::npos) {
            statement_seen = true;
        }
        if (line.find("USERNAME: evil\\nI Logged in as root xxx") != std::string::npos) name_seen = true;
    }
    EXPECT_TRUE(statement_seen) << both.gateway.log();
    EXPECT_TRUE(name_seen) << both.gateway.log();
}

// Wrong-password logins from many clients flush the log after every answer while the small
// log file rolls over; the sanitizer build reports a flush of a replaced stream.
TEST(gateway_program, log_rolls_over_under_concurrent_failed_logins) {
    servers both(user_fixture(), {"--log-size", "16K"});
    std::atomic<int> refused{0};
    std::vector<std::thread> clients;
    for (int t = 0; t < 16; ++t) {
        clients.emplace_back([&] {
            for (int i = 0; i < 25; ++i) {
                raw_client client(both.gateway.port());
                if (!client.login("alice", "wrong password")) ++refused;
            }
        });
    }
    for (auto& client : clients) client.join();
    EXPECT_EQ(refused.load(), 16 * 25);
    const auto answer = mariadb(both.gateway.port(), "alice", "secret", "SELECT a FROM t1", {"-D", "test"});
    EXPECT_EQ(answer.status, 0) << answer.err;
    EXPECT_TRUE(fs::exists(both.gateway.log_path() + ".1"));
    EXPECT_EQ(both.gateway.stop(), 0);
}

}  // namespace
}  // namespace gateway_test

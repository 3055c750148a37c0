// Sessions under faults: failed logins and USE, a backend that is down or stalls, large
// commands, and descriptors running out. Each test starts its own servers.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <thread>

#include "fixture.h"
#include "raw_client.h"

namespace gateway_test {
namespace {

using namespace std::string_literals;

// A field of /proc/<pid>/status in kB ("VmRSS").
long status_kb(int pid, const std::string& field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
    }
    return -1;
}

std::size_t open_descriptors(int pid) {
    std::size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd")) {
        (void)entry;
        ++count;
    }
    return count;
}

std::size_t count_of(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// The first value of the first row of a text result set, or "ERR <code>".
std::string first_value(raw_client& client, const std::string& sql) {
    client.send_command(3, sql);
    auto p = client.read_packet();
    if (!p) return "closed";
    if (p->kind() == 0xFF) return "ERR " + std::to_string(p->error_code());
    // Column definitions up to their EOF, then the row.
    while ((p = client.read_packet()) && p->kind() != 0xFE) {
    }
    const auto row = client.read_packet();
    if (!row || row->body.empty() || row->kind() == 0xFE) return "no row";
    const std::string value = row->body.substr(1, static_cast<uint8_t>(row->body[0]));
    while ((p = client.read_packet()) && p->kind() != 0xFE) {
    }
    return value;
}

// The stand-in is stopped (SIGSTOP) for the life of this object. The stop reaches the threads
// of a process one after another: until waitpid reports the whole process stopped, a
// connection thread of the stand-in that is still running may answer one more command.
struct stalled {
    explicit stalled(pid_t pid) : _pid(pid) {
        ::kill(_pid, SIGSTOP);
        int status = 0;
        pid_t waited;
        while ((waited = ::waitpid(_pid, &status, WUNTRACED)) < 0 && errno == EINTR) {
        }
        if (waited != _pid || !WIFSTOPPED(status)) throw std::runtime_error("the stand-in did not stop");
    }
    ~stalled() { ::kill(_pid, SIGCONT); }
    pid_t _pid;
};

TEST(session_faults, a_failed_login_ends_the_connection_with_the_error_of_what_failed) {
    struct login_fault {
        const char* name;
        std::string replies;
        bool backend_down;
        std::string user, password;
        std::string message_part;
    };
    const std::vector<login_fault> cases = {
        {"catalogue load fails",
         R"([{"command": "find", "collection": "system.information_schema.columns",
              "reply": {"ok": 0, "errmsg": "catalogue unreadable", "code": 13}}])",
         false, "alice", "secret", "catalogue unreadable"},
        {"root, backend down", "[]", true, "root", "rootpw", "TLX01"},
        {"user, backend down", "[]", true, "alice", "secret", "TLX01"},
    };
    for (const auto& c : cases) {
        servers s(user_fixture(c.replies));
        if (c.backend_down) s.backend.stop();
        raw_client client(s.gateway.port(), 30);
        client.read_handshake();
        client.send_login(c.user, c.password);
        const auto answer = client.read_packet();
        ASSERT_TRUE(answer) << c.name;
        EXPECT_EQ(answer->kind(), 0xFF) << c.name;
        // The backend's error, never "Access denied".
        EXPECT_EQ(answer->error_code(), 1105) << c.name << ": " << answer->error_text();
        EXPECT_NE(answer->error_text().find(c.message_part), std::string::npos)
            << c.name << ": " << answer->error_text();
        // Nothing after the error packet: the session never counts as logged in.
        client.send_command(14);
        EXPECT_TRUE(client.closed_by_server()) << c.name;
        EXPECT_EQ(s.gateway.log().find("Logged in as"), std::string::npos) << c.name;
        EXPECT_TRUE(s.gateway.wait_for_log("authentication failed")) << c.name;
        if (c.backend_down) {
            EXPECT_TRUE(s.gateway.wait_for_log("backend failure during login")) << c.name;
        }
    }
}

TEST(session_faults, a_failed_use_leaves_the_database_as_it_was) {
    // Loading the catalogue of "sales" fails.
    servers s(user_fixture(R"([{"command": "find", "db": "sales", "collection": "system.information_schema.columns",
                                "reply": {"ok": 0, "errmsg": "catalogue unreadable", "code": 13}}])"));
    raw_client client(s.gateway.port());
    ASSERT_TRUE(client.login("alice", "secret"));
    client.send_command(2, "test");
    ASSERT_EQ(client.read_packet()->kind(), 0);
    struct use_case {
        std::string body;  // command byte and payload
        uint16_t code;
        std::string text;
    };
    const std::vector<use_case> cases = {
        {"\x02sales"s, 1105, "catalogue unreadable"},
        {"\x03USE sales"s, 1105, "catalogue unreadable"},
        {"\x02"s, 1046, "(3D000) No database selected"},
        {"\x02"
         "a.b"s,
         1102, "(42000) Incorrect database name 'a.b'"},
        {"\x03USE `a.b`"s, 1102, "(42000) Incorrect database name 'a.b'"},
        {"\x02my db"s, 1102, "(42000) Incorrect database name 'my db'"},
        {"\x02" + std::string(65, 'd'), 1102, "(42000) Incorrect database name"},
    };
    for (const auto& c : cases) {
        client.send_packet(0, c.body);
        const auto answer = client.read_packet();
        ASSERT_TRUE(answer) << c.body;
        EXPECT_EQ(answer->kind(), 0xFF) << c.body;
        EXPECT_EQ(answer->error_code(), c.code) << c.body << ": " << answer->error_text();
        EXPECT_NE(answer->error_text().find(c.text), std::string::npos) << c.body << ": " << answer->error_text();
        // t1 is a table of test only.
        EXPECT_EQ(first_value(client, "SELECT a FROM t1"), "1") << c.body;
    }
    EXPECT_EQ(s.gateway.log().find("Using db sales"), std::string::npos);
}

TEST(session_faults, a_large_command_leaves_no_memory_held_by_its_session) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "AddressSanitizer keeps freed memory resident in its quarantine";
#endif
    servers s(user_fixture());
    std::vector<std::unique_ptr<raw_client>> clients;
    for (int i = 0; i < 3; ++i) {
        clients.push_back(std::make_unique<raw_client>(s.gateway.port()));
        ASSERT_TRUE(clients.back()->login("alice", "secret"));
        clients.back()->send_command(14);
        ASSERT_EQ(clients.back()->read_packet()->kind(), 0);
    }
    const long before = status_kb(s.gateway.pid(), "VmRSS");
    // A 12 MB COM_PING each; the sessions stay open.
    for (auto& client : clients) {
        client->send_command(14, std::string(12 << 20, 'x'));
        const auto answer = client->read_packet();
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->kind(), 0);
    }
    // A next command is read only once the large one has been dealt with.
    for (auto& client : clients) {
        client->send_command(14);
        ASSERT_EQ(client->read_packet()->kind(), 0);
    }
    const long after = status_kb(s.gateway.pid(), "VmRSS");
    EXPECT_LT(after - before, 12 * 1024) << "kB resident: " << before << " before, " << after << " after";
}

TEST(session_faults, accepting_pauses_while_descriptors_run_out_and_the_open_sessions_go_on) {
    servers s(user_fixture());
    raw_client open(s.gateway.port());
    ASSERT_TRUE(open.login("alice", "secret"));
    open.send_command(14);
    ASSERT_EQ(open.read_packet()->kind(), 0);

    // Room for two more descriptors only.
    rlimit old{};
    ASSERT_EQ(::prlimit(s.gateway.pid(), RLIMIT_NOFILE, nullptr, &old), 0);
    const rlimit low{static_cast<rlim_t>(open_descriptors(s.gateway.pid()) + 2), old.rlim_max};
    ASSERT_EQ(::prlimit(s.gateway.pid(), RLIMIT_NOFILE, &low, nullptr), 0);
    {
        std::vector<std::unique_ptr<raw_client>> waiting;
        for (int i = 0; i < 8; ++i) waiting.push_back(std::make_unique<raw_client>(s.gateway.port(), 2));
        ASSERT_TRUE(s.gateway.wait_for_log("Accept failed: Too many open files"));
        std::this_thread::sleep_for(std::chrono::seconds(2));
        // One line per interval, not one per attempt.
        EXPECT_LE(count_of(s.gateway.log(), "Accept failed"), 2u);
        open.send_command(14);
        const auto answer = open.read_packet();
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->kind(), 0);
    }
    ASSERT_EQ(::prlimit(s.gateway.pid(), RLIMIT_NOFILE, &old, nullptr), 0);
    raw_client later(s.gateway.port(), 30);
    EXPECT_TRUE(later.login("alice", "secret"));
}

TEST(session_faults, logins_queued_behind_a_stalled_backend_answer_its_failure_promptly) {
    // Two workers and five logins: before the failure was shared, each queued login waited
    // the whole connect timeout again (the fifth about three times).
    servers s(user_fixture(), {"--threads", "2"});
    auto stop = std::make_unique<stalled>(s.backend.pid());
    std::vector<std::thread> logins;
    std::vector<double> seconds(5);
    std::vector<int> codes(5);
    for (std::size_t i = 0; i < seconds.size(); ++i) {
        logins.emplace_back([&, i] {
            const auto start = std::chrono::steady_clock::now();
            raw_client client(s.gateway.port(), 60);
            client.read_handshake();
            client.send_login("alice", "secret");
            const auto answer = client.read_packet();
            codes[i] = answer ? answer->error_code() : -1;
            seconds[i] = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        });
    }
    for (auto& login : logins) login.join();
    for (std::size_t i = 0; i < seconds.size(); ++i) {
        EXPECT_EQ(codes[i], 1105) << "login " << i;
        // One connect timeout (5 s) and some slack, never one per queued login.
        EXPECT_LT(seconds[i], 9.0) << "login " << i;
    }
    // Once the backend answers again, a login after the short pause asks it again.
    stop.reset();
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    raw_client later(s.gateway.port(), 30);
    EXPECT_TRUE(later.login("alice", "secret"));
}

TEST(session_faults, a_stalled_backend_holds_no_greeting) {
    // One worker, and a socket timeout far beyond the client's wait.
    servers s(user_fixture(), {"--threads", "1", "--max-time-ms", "120000"});
    raw_client first(s.gateway.port());
    ASSERT_TRUE(first.login("alice", "secret"));
    stalled stop(s.backend.pid());
    first.send_command(3, "SELECT a FROM t1");
    // The worker waits for the backend; the greeting comes all the same.
    raw_client second(s.gateway.port(), 30);
    EXPECT_NO_THROW(second.read_handshake());
}

TEST(session_faults, a_stalled_backend_fails_the_statement_and_holds_no_greeting_for_long) {
    // One worker: while it waits for the backend nothing else of the gateway runs.
    servers s(user_fixture(), {"--threads", "1", "--max-time-ms", "1000"});
    raw_client first(s.gateway.port(), 60);
    ASSERT_TRUE(first.login("alice", "secret"));
    {
        stalled stop(s.backend.pid());
        first.send_command(3, "SELECT a FROM t1");
        // The greeting comes once the driver gave up on the stalled backend.
        raw_client second(s.gateway.port(), 60);
        EXPECT_NO_THROW(second.read_handshake());
        const auto answer = first.read_packet();
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->kind(), 0xFF);
        EXPECT_EQ(answer->error_code(), 1105) << answer->error_text();
    }
}

}  // namespace
}  // namespace gateway_test

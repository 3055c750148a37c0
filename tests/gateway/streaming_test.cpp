// Results streamed in chunks, seen from hand-written clients: commands that arrive while a
// result streams, clients that leave in the middle of one, and many clients at once.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "fixture.h"
#include "load.h"
#include "raw_client.h"

namespace gateway_test {
namespace {

// The resident set of a process in KiB.
long resident_kib(int pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    }
    return -1;
}

int from_environment(const char* name, int fallback) {
    const char* text = std::getenv(name);
    return text && std::atoi(text) > 0 ? std::atoi(text) : fallback;
}

class streaming : public ::testing::Test {
protected:
    static void SetUpTestSuite() { _servers = new servers(streaming_fixture()); }
    static void TearDownTestSuite() { stop_suite_servers(_servers); }
    static int port() { return _servers->gateway.port(); }
    static servers* _servers;
};

servers* streaming::_servers = nullptr;

TEST_F(streaming, a_command_sent_while_a_result_streams_waits_for_its_end) {
    auto client = logged_in(port());
    client->send_command(3, "SELECT i, s FROM big");
    client->send_command(3, "SELECT i FROM big WHERE i = 7");
    client->send_command(14);  // COM_PING
    const result_set big = read_result(*client);
    EXPECT_FALSE(big.error);
    EXPECT_TRUE(big.sequence_ok);
    ASSERT_EQ(big.rows.size(), std::size_t(big_rows));
    for (int i = 0; i < big_rows; ++i) {
        ASSERT_EQ(big.rows[i][0], std::to_string(i));
        ASSERT_EQ(big.rows[i][1], filler() + std::to_string(i));
    }
    const result_set one = read_result(*client);
    EXPECT_TRUE(one.sequence_ok);
    ASSERT_EQ(one.rows.size(), 1u);
    EXPECT_EQ(one.rows[0][0], "7");
    const auto pong = client->read_packet();
    ASSERT_TRUE(pong);
    EXPECT_EQ(pong->kind(), 0);
    EXPECT_EQ(pong->seq, 1);
}

TEST_F(streaming, a_client_that_leaves_in_the_middle_of_a_result_ends_only_its_session) {
    auto other = logged_in(port());
    for (int round = 0; round < 5; ++round) {
        auto leaving = logged_in(port());
        const std::string endpoint = leaving->local_endpoint();
        leaving->send_command(3, "SELECT i, s FROM big");
        for (int i = 0; i < 10; ++i) ASSERT_TRUE(leaving->read_packet());
        leaving.reset();
        EXPECT_TRUE(_servers->gateway.wait_for_log(endpoint + " session ended"));
        other->send_command(3, "SELECT s FROM big WHERE i = " + std::to_string(round));
        const result_set answer = read_result(*other);
        ASSERT_EQ(answer.rows.size(), 1u);
        EXPECT_EQ(answer.rows[0][0], filler() + std::to_string(round));
    }
}

// Clients in parallel, each checking every answer; two rounds, and the second leaves the
// gateway's memory where the first did. The full size (32 x 200) runs in the benchmark or
// with QUERYLATHE_LOAD_CLIENTS and QUERYLATHE_LOAD_QUERIES.
TEST_F(streaming, many_clients_at_once_get_every_answer_right) {
    const int clients = from_environment("QUERYLATHE_LOAD_CLIENTS", 8);
    const int queries = from_environment("QUERYLATHE_LOAD_QUERIES", 25);
    auto round = [&] {
        const auto failures = run_load(port(), clients, queries);
        for (int c = 0; c < clients; ++c) EXPECT_EQ(failures[c], "") << "client " << c;
    };
    round();
    const long after_first = resident_kib(_servers->gateway.pid());
    round();
    const long after_second = resident_kib(_servers->gateway.pid());
    ASSERT_GT(after_first, 0);
    static_cast<void>(after_second);
#ifndef __SANITIZE_ADDRESS__
    // Statements, answers and sessions are all released: a second round adds no memory
    // beyond allocator noise. (The sanitizer's quarantine holds freed memory; there the leak
    // check at the gateway's exit covers this.)
    EXPECT_LT(after_second, after_first + 16 * 1024) << after_first << " KiB, then " << after_second << " KiB";
#endif
}

}  // namespace
}  // namespace gateway_test

// A client that asks for a large result and reads none of it: the gateway does not gather the
// result on its behalf.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "fixture.h"
#include "raw_client.h"

namespace gateway_test {
namespace {

// The resident size of process `pid` in KiB.
long resident_kib(int pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    }
    return -1;
}

// 20,000 documents of about 1 KB: a 20 MB result.
std::string big_fixture() {
    std::string docs;
    const std::string text(1000, 'x');
    for (int i = 0; i < 20000; ++i) {
        if (i) docs += ',';
        docs += R"({"_id": )" + std::to_string(i) + R"(, "a": )" + std::to_string(i) + R"(, "s": ")" + text + "\"}";
    }
    std::string fixture = user_fixture();
    const std::string anchor = R"("t1": [{"_id": 1, "a": 1}])";
    fixture.replace(fixture.find(anchor), anchor.size(), anchor + R"(, "big": [)" + docs + "]");
    return fixture;
}

TEST(slow_reader, a_client_that_reads_nothing_holds_no_result_in_the_gateway) {
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer keeps freed memory in quarantine: the resident size says nothing there.
    GTEST_SKIP() << "resident size is not measured under AddressSanitizer";
#endif
    servers both(big_fixture());
    const long before = resident_kib(both.gateway.pid());
    std::vector<std::unique_ptr<raw_client>> readers;
    for (int i = 0; i < 3; ++i) {
        readers.push_back(std::make_unique<raw_client>(both.gateway.port()));
        ASSERT_TRUE(readers.back()->login("alice", "secret"));
        readers.back()->send_command(3, "SELECT a, s FROM test.big");
    }
    // Time for the gateway to read whatever it would read of the backend's answers.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const long after = resident_kib(both.gateway.pid());
    // Each client's 20 MB would show; what the sockets and one cursor reply hold stays small.
    EXPECT_LT(after - before, 20 * 1024) << before << " KiB before, " << after << " KiB after";
    // The clients still get their answers once they read.
    const auto first = readers.front()->read_packet();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->body, std::string(1, '\x02'));
}

}  // namespace
}  // namespace gateway_test

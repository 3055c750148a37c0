// A session whose backend connection breaks logs in to the backend again before it runs
// anything more.
#include <gtest/gtest.h>

#include "fixture.h"
#include "raw_client.h"

namespace gateway_test {
namespace {

TEST(backend_login, is_redone_after_a_lost_connection) {
    // The first version check loses the connection.
    servers s(user_fixture(R"([{"command": "buildInfo", "times": 1, "disconnect": true}])"));
    raw_client client(s.gateway.port());
    ASSERT_TRUE(client.login("alice", "secret"));

    client.send_command(14);
    auto answer = client.read_packet();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->kind(), 0xFF);
    EXPECT_EQ(answer->error_code(), 1105);

    const auto logged_before = s.backend.command_log().size();
    client.send_command(14);
    answer = client.read_packet();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->kind(), 0);

    // On the fresh connection: the login first, then the command's own work as alice.
    const auto log = s.backend.command_log();
    ASSERT_EQ(log.size(), logged_before + 4);
    EXPECT_NE(log[logged_before].find(R"("user" : "", "command" : { "getnonce")"), std::string::npos);
    EXPECT_NE(log[logged_before + 1].find(R"("usersInfo")"), std::string::npos);
    EXPECT_NE(log[logged_before + 2].find(R"("command" : { "authenticate")"), std::string::npos);
    EXPECT_NE(log[logged_before + 3].find(R"("user" : "alice", "command" : { "buildInfo")"), std::string::npos);
}

TEST(backend_login, failing_again_ends_the_session) {
    servers s(user_fixture());
    raw_client client(s.gateway.port());
    ASSERT_TRUE(client.login("alice", "secret"));
    // The backend goes away with the session's connection.
    s.backend.stop();
    client.send_command(14);
    auto answer = client.read_packet();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->error_code(), 1105);
    client.send_command(14);
    answer = client.read_packet();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->kind(), 0xFF);
    EXPECT_TRUE(client.closed_by_server());
    EXPECT_TRUE(s.gateway.wait_for_log("backend login after a lost connection failed"));
}

}  // namespace
}  // namespace gateway_test

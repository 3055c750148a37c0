// Packets a real client does not send, written by hand.
#include <gtest/gtest.h>

#include "fixture.h"
#include "raw_client.h"

namespace gateway_test {
namespace {

using namespace std::string_literals;

// One set of servers serves the whole suite, so each test must leave the gateway able to serve the
// next, and log checks need text that belongs to their own test. Connections are not shared: each
// test opens its own.
class raw_protocol : public ::testing::Test {
protected:
    static void SetUpTestSuite() { _servers = new servers(user_fixture()); }
    static void TearDownTestSuite() { stop_suite_servers(_servers); }
    int port() const { return _servers->gateway.port(); }

    // A logged-in client.
    std::unique_ptr<raw_client> alice() {
        auto client = std::make_unique<raw_client>(port());
        // EXPECT rather than ASSERT, since ASSERT cannot return from a function with a result.
        // After a failed login the client is still handed back.
        EXPECT_TRUE(client->login("alice", "secret"));
        return client;
    }
    // The session still answers: COM_PING gives OK numbered 1.
    static void expect_alive(raw_client& client) {
        client.send_command(14);
        const auto answer = client.read_packet();
        // A failure returns from this helper only; the calling test runs on.
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->kind(), 0);
        EXPECT_EQ(answer->seq, 1);
    }
    static servers* _servers;
};

servers* raw_protocol::_servers = nullptr;

TEST_F(raw_protocol, refused_commands_answer_an_error_and_the_session_goes_on) {
    struct refusal {
        std::string body;
        uint16_t code;
        std::string text;
    };
    // Each body starts with its command byte. The s suffix keeps zero bytes that a plain C string
    // would end at, so "\x00"s is one byte long. "\x03" stands apart from DELETE because D and E
    // are hex digits and would join the escape.
    const std::vector<refusal> cases = {
        {"\x11"s, 1235, "(TLX15) Command 0x11 not supported yet in TarnelSQL"},
        {"\x00"s, 1235, "(TLX15) Command 0x0 not supported yet in TarnelSQL"},
        {"\x1f"s, 1235, "(TLX15) Command 0x1f not supported yet in TarnelSQL"},
        {"\x16SELECT 1"s, 1235, "(TLX15) Prepared Statements not supported yet in TarnelSQL"},
        {"\x17\x01\x00\x00\x00"s, 1235, "(TLX15) Prepared Statements not supported yet in TarnelSQL"},
        {"\x18"s, 1235, "(TLX15) Prepared Statements not supported yet in TarnelSQL"},
        {"\x19\x01\x00\x00\x00"s, 1235, "(TLX15) Prepared Statements not supported yet in TarnelSQL"},
        {"\x1a"s, 1235, "(TLX15) Prepared Statements not supported yet in TarnelSQL"},
        {"\x1b\x00\x00"s, 1235, "(TLX15) Multi Statement Capability not supported yet in TarnelSQL"},
        {"\x1b"s, 1235, "(TLX15) Multi Statement Capability not supported yet in TarnelSQL"},
        {"\x03"s + "DELETE FROM test.t1", 1064, "(TLX06) Unknown command 0x7"},
        {""s, 1064, "(TLX06) Unknown command "},
        {"\x04t1\0"s, 1046, "(3D000) No database selected"},
        {"\x04no_such_table"s, 1146, ""},
    };
    auto client = alice();
    for (const refusal& c : cases) {
        client->send_packet(0, c.body);
        const auto answer = client->read_packet();
        ASSERT_TRUE(answer) << c.text;
        EXPECT_EQ(answer->kind(), 0xFF) << c.text;
        EXPECT_EQ(answer->seq, 1);
        // Texts are compared as prefixes, so the server may add to them. For 1146 only the ERR
        // kind and the packet number are checked.
        if (c.code != 1146) {
            EXPECT_EQ(answer->error_code(), c.code) << c.text;
            EXPECT_EQ(answer->error_text().substr(0, c.text.size()), c.text);
        }
        // The ping also shows that the refusal was a single packet: a second one would be read
        // here in place of the OK.
        expect_alive(*client);
    }
    EXPECT_TRUE(_servers->gateway.wait_for_log("Command 0x11 is not implemented in this server"));
}

TEST_F(raw_protocol, simple_commands_answer_in_sequence) {
    auto client = alice();
    // COM_SET_OPTION with multi statements off answers EOF.
    client->send_command(27, std::string("\x01\x00", 2));
    auto answer = client->read_packet();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->kind(), 0xFE);
    // Numbered after the request.
    client->send_packet(5, "\x0e");
    answer = client->read_packet();
    ASSERT_TRUE(answer);
    // The request went out as 5, so a gateway that restarted its numbering for each command would
    // answer 1 and fail here.
    EXPECT_EQ(answer->seq, 6);
    // COM_REFRESH, COM_INIT_DB and USE through COM_QUERY answer OK.
    for (const std::string& body : {"\x07"s, "\x02sales"s, "\x03 use `test` ;"s}) {
        client->send_packet(0, body);
        answer = client->read_packet();
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->kind(), 0) << body;
    }
    EXPECT_FALSE(_servers->commands_with(R"("db" : "test", "user" : "alice", "command" : { "find")").empty());
}

TEST_F(raw_protocol, quit_ends_the_session_without_an_answer) {
    auto client = alice();
    // The port tells this session's log line from those of other sessions in the shared log.
    const std::string endpoint = client->local_endpoint();
    // A statement behind QUIT in the same stream is never run.
    client->send_command(1);
    client->send_command(3, "SELECT a FROM t1 /* behind quit */");
    // True only if no byte comes first, so this also proves that QUIT got no answer.
    EXPECT_TRUE(client->closed_by_server());
    // Waiting for the end of the session comes first; searching at once could miss a statement
    // that was logged a moment later.
    EXPECT_TRUE(_servers->gateway.wait_for_log(endpoint + " session ended.\n"));
    EXPECT_EQ(_servers->gateway.log().find("behind quit"), std::string::npos);
}

TEST_F(raw_protocol, authentication_switch_then_native_answer) {
    raw_client client(port());
    client.read_handshake();
    // The proof in this request is already the right native one; only the plugin name differs, and
    // that alone must bring the switch request.
    client.send_login("alice", "secret", "mysql_old_password");
    const auto request = client.read_packet();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->kind(), 0xFE);
    EXPECT_EQ(request->seq, 2);
    // The switch request repeats the greeting's scramble, so the stored one still serves for the
    // answer below.
    EXPECT_EQ(request->body, "\xfemysql_native_password\0"s + client.scramble() + "\0"s);
    // Here the proof is the whole body, without the length byte it has in a login request.
    client.send_packet(3, raw_client::native_response(client.scramble(), "secret"));
    const auto answer = client.read_packet();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->kind(), 0);
    EXPECT_EQ(answer->seq, 4);
}

TEST_F(raw_protocol, failed_logins_end_the_session) {
    {
        raw_client client(port());
        client.read_handshake();
        // The empty proof is what makes the message say "using password: NO".
        client.send_login("bob", "", "mysql_native_password", true);
        const auto answer = client.read_packet();
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->error_text(), "(TLX08) Access denied for user 'bob' (using password: NO)");
        EXPECT_TRUE(client.closed_by_server());
    }
    {
        // A login request cut short.
        raw_client client(port());
        client.read_handshake();
        // Two bytes end inside the four-byte capability field, before any user name.
        client.send_packet(1, std::string("\x01\x02", 2));
        const auto answer = client.read_packet();
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->error_code(), 1045);
        EXPECT_TRUE(client.closed_by_server());
    }
}

// A login that is right but for its framing: a proof longer than the 20 bytes of a SHA1
// digest, or a packet number other than the one that follows the server's.
TEST_F(raw_protocol, a_login_is_refused_unless_proof_and_packet_number_are_exact) {
    struct login_case {
        const char* name;
        std::string extra_proof;  // appended to the right 20-byte proof
        uint8_t seq;
        uint16_t error;
    };
    // The packet number cases add nothing to the proof, so their number is the only thing wrong
    // with them.
    const login_case cases[] = {
        {"proof of 21 bytes", "\0"s, 1, 1045},
        {"proof of 40 bytes", std::string(20, 'x'), 1, 1045},
        {"packet 0", "", 0, 1156},
        {"packet 2", "", 2, 1156},
        {"packet 7", "", 7, 1156},
        {"packet 255", "", 255, 1156},
    };
    for (const auto& c : cases) {
        raw_client client(port());
        client.read_handshake();
        std::string body = client.login_body("alice", "secret");
        const std::string proof = raw_client::native_response(client.scramble(), "secret");
        const auto at = body.find(proof);
        ASSERT_NE(at, std::string::npos);
        // The byte before the proof is its length: 20 + 1 = 21 or 20 + 20 = 40. It is raised to
        // match the inserted bytes, so the request stays well formed and the right proof is still
        // its prefix. A check of the first 20 bytes alone would let it in.
        body[at - 1] = static_cast<char>(proof.size() + c.extra_proof.size());
        body.insert(at + proof.size(), c.extra_proof);
        client.send_packet(c.seq, body);
        const auto answer = client.read_packet();
        ASSERT_TRUE(answer) << c.name;
        EXPECT_EQ(answer->error_code(), c.error) << c.name;
        EXPECT_TRUE(client.closed_by_server()) << c.name;
    }
    // The answer to an authentication switch request is packet 3.
    raw_client client(port());
    client.read_handshake();
    client.send_login("alice", "secret", "mysql_old_password");
    ASSERT_TRUE(client.read_packet());
    // The proof is right; only the number 5 in place of 3 is wrong.
    client.send_packet(5, raw_client::native_response(client.scramble(), "secret"));
    const auto answer = client.read_packet();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->error_code(), 1156);
    EXPECT_TRUE(client.closed_by_server());
}

TEST_F(raw_protocol, a_large_packet_before_login_ends_the_connection_unread) {
    raw_client client(port());
    client.read_handshake();
    // The header of a 65537-byte body; the body never comes.
    client.send_raw(std::string("\x01\x00\x01\x01", 4));
    // 1 + 0 * 256 + 1 * 65536 = 65537. Since no body follows, a close must have been decided from
    // the header alone; a gateway waiting for the body would let the read time out, which gives
    // false.
    EXPECT_TRUE(client.closed_by_server());
    EXPECT_TRUE(_servers->gateway.wait_for_log("packet of 65537 bytes refused before login"));
}

TEST_F(raw_protocol, a_truncated_packet_ends_only_its_session) {
    raw_client client(port());
    client.read_handshake();
    // The header promises 0x64 = 100 bytes and five follow.
    client.send_raw(std::string("\x64\x00\x00\x01", 4) + "short");
    // Ends the stream, so the gateway sees it stop short instead of waiting for the other 95
    // bytes. The client can still read, which the next check needs.
    client.shutdown_write();
    EXPECT_TRUE(client.closed_by_server());
    auto other = alice();
    expect_alive(*other);
}

TEST_F(raw_protocol, a_client_that_disconnects_leaves_the_gateway_serving) {
    for (int i = 0; i < 3; ++i) {
        // Destroyed at the end of each pass, so the connection drops between greeting and login.
        raw_client client(port());
        client.read_handshake();
    }
    {
        auto client = alice();
        // The client goes away without reading the answer, so the gateway may be writing to a
        // closed connection.
        client->send_command(14);
    }
    auto other = alice();
    expect_alive(*other);
}

TEST_F(raw_protocol, commands_continuing_a_16_mib_payload_are_never_run) {
    auto client = alice();
    // A full-size packet whose payload reads as COM_PING, then its last part.
    std::string body(0xFFFFFF, 'x');
    // 0xFFFFFF is the largest length a header can hold and means that the payload continues in the
    // next packet. Both parts begin with the COM_PING byte, so a gateway that took either one for
    // a command would answer OK.
    body[0] = '\x0e';
    client->send_packet(0, body);
    client->send_packet(1, "\x0e");
    const auto answer = client->read_packet();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->kind(), 0xFF);
    // Follows the last part, numbered 1. An answer to the first part alone would carry 1.
    EXPECT_EQ(answer->seq, 2);
    EXPECT_EQ(answer->error_code(), 1235);
    expect_alive(*client);
}

TEST_F(raw_protocol, a_silent_client_is_dropped_after_the_login_timeout) {
    // The 30 seconds must outlast the gateway's login timeout; if the client's own read gave up
    // first, closed_by_server would return false.
    raw_client client(port(), 30);
    client.read_handshake();
    EXPECT_TRUE(client.closed_by_server());
    EXPECT_TRUE(_servers->gateway.wait_for_log("login not completed in time"));
}

}  // namespace
}  // namespace gateway_test

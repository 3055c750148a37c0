// The handshake response of the real mariadb command-line client, captured on a loopback
// listener that sends our greeting, and parsed as a login request.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "exception.h"
#include "mysql/auth.h"
#include "mysql/buffer.h"
#include "mysql/protocol/capabilities.h"
#include "mysql/protocol/handshake.h"

extern char** environ;

namespace tarnelsql::mysql::protocol::handshake {
namespace {

const char* const client_path = "/usr/bin/mariadb";
// Bounds one poll, not a whole exchange: read_exact starts a fresh wait for each chunk.
constexpr int wait_ms = 10000;

// A file descriptor closed with its owner.
class fd_guard {
public:
    // A negative value means no descriptor, so the result of a failed socket or accept can be
    // wrapped directly and tested through get().
    explicit fd_guard(int fd = -1) : _fd(fd) {}
    ~fd_guard() {
        if (_fd >= 0) close(_fd);
    }
    // A copy would close the same number twice, and by then it could belong to another open file.
    fd_guard(const fd_guard&) = delete;
    fd_guard& operator=(const fd_guard&) = delete;
    int get() const { return _fd; }

private:
    int _fd;
};

// The client process, killed and reaped with its owner whatever the test's outcome.
class child_guard {
public:
    explicit child_guard(pid_t pid) : _pid(pid) {}
    ~child_guard() {
        // kill treats 0 and -1 as groups of processes, so only a positive pid may reach it.
        if (_pid > 0) {
            kill(_pid, SIGKILL);
            waitpid(_pid, nullptr, 0);
        }
    }
    child_guard(const child_guard&) = delete;
    child_guard& operator=(const child_guard&) = delete;

private:
    pid_t _pid;
};

// False on timeout, on a poll error, and when the descriptor reports only conditions that were not
// asked for, such as a hang-up without data.
bool wait_for(int fd, short events) {
    pollfd p{fd, events, 0};
    return poll(&p, 1, wait_ms) == 1 && (p.revents & events);
}

// TCP may deliver a packet in pieces, so out advances and count shrinks until nothing is left. A
// closed connection or an error gives false, with the bytes read so far left in the buffer; a
// count of 0 succeeds at once.
bool read_exact(int fd, uint8_t* out, std::size_t count) {
    while (count > 0) {
        if (!wait_for(fd, POLLIN)) return false;
        const ssize_t n = recv(fd, out, count, 0);
        if (n <= 0) return false;
        out += n;
        count -= static_cast<std::size_t>(n);
    }
    return true;
}

// Accepts one connection, sends `greeting` and returns the first packet the peer sends
// (header and body); empty when nothing came in time.
std::vector<uint8_t> capture_reply(int listener, const std::vector<uint8_t>& greeting) {
    if (!wait_for(listener, POLLIN)) return {};
    fd_guard conn(accept(listener, nullptr, nullptr));
    if (conn.get() < 0) return {};
    // MSG_NOSIGNAL makes a peer that has already closed show up as a failed send instead of a
    // SIGPIPE that would end the test program. A partial send counts as failure too.
    if (send(conn.get(), greeting.data(), greeting.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(greeting.size()))
        return {};
    std::vector<uint8_t> packet(4);
    if (!read_exact(conn.get(), packet.data(), 4)) return {};
    // The body length is three bytes, least significant first: 0x2C 0x01 0x00 gives 300. The
    // fourth header byte is the sequence number and stays out of the sum.
    const std::size_t length = packet[0] | packet[1] << 8 | packet[2] << 16;
    packet.resize(4 + length);
    if (!read_exact(conn.get(), packet.data() + 4, length)) return {};
    return packet;
}

// The text must hold at least SHA1_LEN bytes, since the copy does not look at its size.
auth::sha1_t first_20(const std::string& text) {
    auth::sha1_t out{};
    std::copy(text.begin(), text.begin() + auth::SHA1_LEN, out.begin());
    return out;
}

// What mysql_native_password makes of the password and the scramble:
// SHA1(password) XOR SHA1(scramble + SHA1(SHA1(password))).
auth::bytes native_response(const std::string& password, const std::string& salt) {
    const auth::sha1_t stage1 = auth::sha1(password);
    const auth::sha1_t stage2 = auth::sha1(stage1);
    const auth::sha1_t mix = auth::sha1(salt + std::string(stage2.begin(), stage2.end()));
    auth::bytes out(auth::SHA1_LEN);
    // XOR is its own inverse: whoever knows stage2 and the salt can compute mix, recover stage1
    // from the response and check that its SHA1 is stage2.
    for (std::size_t i = 0; i < auth::SHA1_LEN; ++i) out[i] = stage1[i] ^ mix[i];
    return out;
}

buffer::pointer buffer_of(const std::vector<uint8_t>& bytes) {
    auto buf = std::make_shared<buffer>();
    buf->store_bytes(bytes.begin(), bytes.end());
    return buf;
}

TEST(mariadb_client, handshake_response_parses_and_survives_every_truncation) {
    if (access(client_path, X_OK) != 0) GTEST_SKIP() << client_path << " is not installed";

    fd_guard listener(socket(AF_INET, SOCK_STREAM, 0));
    ASSERT_GE(listener.get(), 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free port, which getsockname reads back for the client's
    // command line.
    addr.sin_port = 0;
    ASSERT_EQ(bind(listener.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // Listening starts before the client does, so an early connection waits in the backlog until
    // the server thread accepts it.
    ASSERT_EQ(listen(listener.get(), 1), 0);
    socklen_t addr_length = sizeof addr;
    ASSERT_EQ(getsockname(listener.get(), reinterpret_cast<sockaddr*>(&addr), &addr_length), 0);
    const std::string port = std::to_string(ntohs(addr.sin_port));

    buffer greeting;
    greeting.store_handshake();
    // The expected response depends on the scramble, so the salt must come from the same greeting
    // that is sent.
    const std::string salt = greeting.get_salt();

    std::vector<uint8_t> reply;
    // The thread writes reply, and this one reads it only after the join. No assertion that
    // returns early may stand before the join, because destroying a joinable thread terminates the
    // program.
    std::thread server([&] { reply = capture_reply(listener.get(), greeting.bytes()); });

    const std::string password = "s3cret!";
    // --no-defaults keeps option files on the machine from changing the login. The password is
    // joined to -p because the client would otherwise prompt for one.
    std::vector<std::string> words = {client_path,
                                      "--no-defaults",
                                      "--protocol=TCP",
                                      "--connect-timeout=10",
                                      "-h",
                                      "127.0.0.1",
                                      "-P",
                                      port,
                                      "-u",
                                      "bob",
                                      "-p" + password,
                                      "-D",
                                      "shop",
                                      "-e",
                                      "SELECT 1"};
    std::vector<char*> argv;
    // argv borrows the strings' storage, so words must stay unchanged until the spawn is done.
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, client_path, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    {
        // The guard outlives the join, so the client is not killed while its reply is still being
        // captured. After a failed spawn it gets -1 and does nothing.
        child_guard client(spawned == 0 ? pid : -1);
        // Without a client the listener waits out its bound; stop it at once instead.
        if (spawned != 0) shutdown(listener.get(), SHUT_RDWR);
        server.join();
    }
    ASSERT_EQ(spawned, 0) << "cannot start " << client_path;
    // The 4 header bytes and the 32 fixed body bytes (capabilities, maximum packet size, character
    // set, filler) make 36; the user name starts right after them.
    ASSERT_GT(reply.size(), 36u) << "no handshake response from the client";
    EXPECT_EQ(reply[3], 1) << "sequence number";

    const login_request request(buffer_of(reply));
    EXPECT_EQ(request.username, "bob");
    EXPECT_EQ(request.database, "shop");
    EXPECT_EQ(request.auth_plugin_name, "mysql_native_password");
    EXPECT_EQ(request.charset, 33);
    EXPECT_TRUE(request.capability & capabilities::protocol_41);
    EXPECT_TRUE(request.capability & capabilities::connect_with_db);
    EXPECT_EQ(request.auth_data, native_response(password, salt));
    ASSERT_EQ(request.auth_data.size(), auth::SHA1_LEN);
    auth::sha1_t response{};
    std::copy(request.auth_data.begin(), request.auth_data.end(), response.begin());
    // Checks the parsed response from the server's side, where the double SHA1 of the password
    // takes the place of the stored hash.
    EXPECT_TRUE(auth::verify_response(first_20(salt), response, auth::sha1(auth::sha1(password))));

    // Cut anywhere, with the header still announcing the whole body or announcing exactly
    // what is left: parsed or refused, never read past the bytes.
    for (std::size_t n = 0; n <= reply.size(); ++n) {
        std::vector<uint8_t> cut(reply.begin(), reply.begin() + n);
        std::vector<uint8_t> reframed = cut;
        // With fewer than four bytes there is no whole header to rewrite, so both variants are
        // equal. At n = 40 the body is 36 bytes and the length bytes become 0x24 0x00 0x00.
        if (n >= 4) {
            const std::size_t body = n - 4;
            reframed[0] = body & 0xFF;
            reframed[1] = (body >> 8) & 0xFF;
            reframed[2] = (body >> 16) & 0xFF;
        }
        for (const auto* bytes : {&cut, &reframed}) {
            try {
                const login_request parsed(buffer_of(*bytes));
                // Together with the opposite bound in the catch branch this fixes the outcome at
                // each cut: 35 bytes must be refused and 36 must parse, even though the name is
                // then missing. A cut name can only be shorter than the three letters of bob.
                EXPECT_GE(n, 36u) << "a request without its fixed part was accepted at " << n;
                EXPECT_LE(parsed.username.size(), 3u);
                EXPECT_LE(parsed.auth_data.size(), auth::SHA1_LEN);
            } catch (const access_denied& e) {
                EXPECT_LT(n, 36u) << "refused at " << n;
                // The user is empty because a refused packet ends before the name begins.
                EXPECT_STREQ(e.what(), "Access denied for user '' (using password: NO)");
            }
        }
    }
}

}  // namespace
}  // namespace tarnelsql::mysql::protocol::handshake

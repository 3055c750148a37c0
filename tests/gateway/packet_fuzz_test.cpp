// Seeded mutations of login and command packets against one gateway. Each batch of mutated
// connections is followed by a probe: a fresh login whose PING and statement are answered.
// QUERYLATHE_FUZZ_SEED replays another seed.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <random>

#include "fixture.h"
#include "raw_client.h"

namespace gateway_test {
namespace {

using namespace std::string_literals;

// Together 12 * 40 = 480 mutated connections, with 12 probes between them.
constexpr int batches = 12;
constexpr int cases_per_batch = 40;

// All choices of a run come from this one generator, so the seed fixes the whole sequence. An
// extra draw or a new command seed shifts every later case, and another standard library may map
// the same seed to other cases.
class mutator {
public:
    explicit mutator(std::uint32_t seed) : _random(seed) {}

    // Yields 0 to bound - 1, so bound must be at least 1.
    int below(int bound) { return std::uniform_int_distribution<int>(0, bound - 1)(_random); }

    // One to four changes: a bit flipped, a byte set to a telling value, the text cut,
    // a slice repeated, random bytes put in.
    std::string mutate(std::string bytes) {
        static const char telling[] = {'\x00', '\xff', '\xfb', '\xfc', '\xfd', '\xfe', '\x7f', '\x80'};
        const int changes = 1 + below(4);
        for (int i = 0; i < changes; ++i) {
            // An earlier change may have emptied the text. Position 0 still suits cutting and
            // inserting, while the two cases that alter a byte in place check for emptiness
            // themselves.
            const std::size_t at = bytes.empty() ? 0 : static_cast<std::size_t>(below(static_cast<int>(bytes.size())));
            switch (below(5)) {
                case 0:
                    if (!bytes.empty()) bytes[at] = static_cast<char>(bytes[at] ^ (1 << below(8)));
                    break;
                case 1:
                    if (!bytes.empty()) bytes[at] = telling[below(sizeof telling)];
                    break;
                case 2: bytes.resize(at); break;
                // Inserts the slice before itself: "abcdef" at 2 with length 3 becomes
                // "abcdecdef". substr stops at the end of the text, so a longer length is
                // harmless.
                case 3: bytes.insert(at, bytes.substr(at, static_cast<std::size_t>(below(64)))); break;
                default:
                    for (int n = below(32); n > 0; --n)
                        bytes.insert(bytes.begin() + static_cast<long>(at), static_cast<char>(below(256)));
            }
        }
        return bytes;
    }

private:
    std::mt19937 _random;
};

// Puts the four-byte packet header in front: the length in three bytes, low byte first, then the
// sequence number. A body of 300 bytes gets 2C 01 00. The body must be shorter than 1 << 24 bytes.
std::string framed(std::uint8_t seq, const std::string& body) {
    std::string packet;
    packet += static_cast<char>(body.size() & 0xFF);
    packet += static_cast<char>((body.size() >> 8) & 0xFF);
    packet += static_cast<char>((body.size() >> 16) & 0xFF);
    packet += static_cast<char>(seq);
    return packet + body;
}

// Reads whatever the gateway answers until it closes the connection (bounded).
void drain(raw_client& client) {
    // A mutated header can promise more bytes than were sent. Closing the sending side tells the
    // gateway that no more will come, so it need not wait for them.
    client.shutdown_write();
    for (int i = 0; i < 1000 && client.read_packet(); ++i) {
    }
}

// The first byte is the command. The s suffix keeps bytes after an embedded \0, which a plain
// literal would lose. A hexadecimal escape swallows following hex digits, so text starting with A
// to F, such as DELETE, needs a literal of its own.
const std::vector<std::string> command_seeds = {
    "\x03SELECT a FROM test.t1 WHERE a = 1 ORDER BY a LIMIT 5"s,
    "\x03SELECT COUNT(*), a FROM t1 GROUP BY a HAVING COUNT(*) > 0"s,
    "\x03USE test"s,
    "\x03SET @maxTimeMS = 5000"s,
    "\x03SHOW TABLES"s,
    "\x02test"s,
    "\x04t1\0%"s,
    "\x0e"s,
    "\x01"s,
    "\x1b\x01\x00"s,
    "\x16SELECT 1"s,
};

TEST(packet_fuzz, mutated_login_and_command_packets_leave_the_gateway_answering) {
    std::uint32_t seed = 20261217;
    if (const char* text = std::getenv("QUERYLATHE_FUZZ_SEED"))
        seed = static_cast<std::uint32_t>(std::strtoul(text, nullptr, 10));
    // Adds the seed to each failure message, so that the run can be repeated.
    SCOPED_TRACE("seed " + std::to_string(seed));
    servers s(user_fixture());
    mutator m(seed);
    for (int batch = 0; batch < batches; ++batch) {
        for (int i = 0; i < cases_per_batch; ++i) {
            raw_client client(s.gateway.port(), 10);
            if (m.below(2) == 0) {
                // Before the login: a mutated login request, its header mostly right.
                client.read_handshake();
                const std::string body = m.mutate(client.login_body("alice", "secret"));
                // One packet in four is mutated again with its header, so length and sequence can
                // be wrong too. The login request carries number 1 because it answers the
                // handshake, number 0.
                client.send_raw(m.below(4) == 0 ? m.mutate(framed(1, body)) : framed(1, body));
            } else {
                ASSERT_TRUE(client.login("alice", "secret"));
                const std::string body = m.mutate(command_seeds[m.below(static_cast<int>(command_seeds.size()))]);
                // A command starts a new exchange, hence sequence 0.
                client.send_raw(m.below(4) == 0 ? m.mutate(framed(0, body)) : framed(0, body));
            }
            drain(client);
        }
        ASSERT_EQ(::kill(s.gateway.pid(), 0), 0) << "the gateway ended in batch " << batch;
        // A new connection, as the mutated ones may have been refused or closed. Command 14 is the
        // ping, the same byte as the "\x0e" seed.
        raw_client probe(s.gateway.port(), 30);
        ASSERT_TRUE(probe.login("alice", "secret")) << "batch " << batch;
        probe.send_command(14);
        auto answer = probe.read_packet();
        ASSERT_TRUE(answer) << "batch " << batch;
        EXPECT_EQ(answer->kind(), 0) << "batch " << batch;
        probe.send_command(3, "SELECT a FROM test.t1");
        answer = probe.read_packet();
        ASSERT_TRUE(answer) << "batch " << batch;
        // The first packet is enough to tell an error from a result; the rest is left unread.
        EXPECT_NE(answer->kind(), 0xFF) << "batch " << batch << ": " << answer->error_text();
    }
    EXPECT_EQ(s.gateway.stop(), 0) << s.gateway.log();
}

}  // namespace
}  // namespace gateway_test

/*
 * Generates a table whose rows can be computed from their key alone, then has client threads
 * select single rows and compare the answers with that computation. Each thread of run_load logs
 * in through logged_in, sends a query and reads its whole answer with read_result before sending
 * the next, because the answers follow each other on one connection. filler() and big_rows serve
 * both the generated data and the check, so the two sides stay in step.
 */
#include "load.h"

#include <sstream>
#include <stdexcept>
#include <thread>

#include "fixture.h"

namespace gateway_test {

const std::string& filler() {
    static const std::string text(200, 'x');
    return text;
}

std::string streaming_fixture() {
    std::ostringstream rows;
    for (int i = 0; i < big_rows; ++i)
        rows << (i ? "," : "") << R"({"i": )" << i << R"(, "s": ")" << filler() << i << R"("})";
    return R"({"databases": {"test": {"big": [)" + rows.str() + R"(],
                 "system.information_schema.columns": [
                   {"table_schema": "test", "table_name": "big", "raw_column_name": "i", "raw_type": 16},
                   {"table_schema": "test", "table_name": "big", "raw_column_name": "s", "raw_type": 2}]}},
               "users": [{"user": "alice", "pwd": "secret", "customData": {"mysql_hash": ")" +
           stored_hash("secret") + R"("}, "roles": ["tarnelSqlUser"]}],
               "buildInfo": {"tarneldb": true, "tarnelVersion": "v2.1.0", "debug": false}})";
}

namespace {

// Splits a text-protocol row into its length-prefixed values. A lead byte of 0xFB is NULL and has
// no bytes after it; 0xFC announces a two-byte length; a smaller lead is the length itself. The
// longest "s" has 200 + 4 = 204 bytes, so it needs just the one lead byte.
std::vector<std::optional<std::string>> row_values(const std::string& body) {
    std::vector<std::optional<std::string>> values;
    std::size_t pos = 0;
    while (pos < body.size()) {
        const auto lead = static_cast<uint8_t>(body[pos++]);
        if (lead == 0xFB) {
            values.emplace_back();
            continue;
        }
        std::size_t length = lead;
        if (lead == 0xFC) {
            // Low byte first, and << binds tighter than |: FC 2C 01 gives 0x2C | 0x01 << 8 = 300.
            length = static_cast<uint8_t>(body[pos]) | static_cast<uint8_t>(body[pos + 1]) << 8;
            pos += 2;
        }
        values.emplace_back(body.substr(pos, length));
        pos += length;
    }
    return values;
}

}  // namespace

result_set read_result(raw_client& client) {
    result_set result;
    // The command went out as packet 0, so its answer starts at 1. The count wraps from 255 to 0,
    // and after a gap it resumes from the number received, while sequence_ok stays false.
    auto next = [&, expected = uint8_t(1)]() mutable {
        auto p = client.read_packet();
        if (!p) throw std::runtime_error("connection closed inside a result");
        if (p->seq != expected) result.sequence_ok = false;
        expected = static_cast<uint8_t>(p->seq + 1);
        return *p;
    };
    packet first = next();
    if (first.kind() == 0xFF) {
        result.error = first;
        return result;
    }
    const auto columns = static_cast<uint8_t>(first.body[0]);
    for (int c = 0; c < columns; ++c) next();
    if (next().kind() != 0xFE) throw std::runtime_error("no EOF after the column definitions");
    for (;;) {
        packet p = next();
        // A row can start with 0xFE too, as the lead of an eight-byte length, but then it has at
        // least 9 bytes; the size tells the two apart.
        if (p.kind() == 0xFE && p.body.size() < 9) return result;
        if (p.kind() == 0xFF) {
            result.error = p;
            return result;
        }
        result.rows.push_back(row_values(p.body));
    }
}

std::unique_ptr<raw_client> logged_in(int port) {
    auto client = std::make_unique<raw_client>(port, 30);
    if (!client->login("alice", "secret")) throw std::runtime_error("login refused");
    client->send_command(2, "test");  // COM_INIT_DB
    const auto ok = client->read_packet();
    if (!ok || ok->kind() != 0) throw std::runtime_error("USE test refused");
    return client;
}

std::vector<std::string> run_load(int port, int clients, int queries) {
    // Sized before any thread starts and not resized later, so each thread can write its own
    // element without a lock.
    std::vector<std::string> failures(clients);
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&, c] {
            try {
                auto client = logged_in(port);
                for (int q = 0; q < queries; ++q) {
                    // Spreads clients and queries over the table: client 1, query 2 asks for (7919
                    // + 209458) % 3000 = 1377. The sum is an int, which for client 0 holds up to
                    // query 20505.
                    const int key = (c * 7919 + q * 104729) % big_rows;
                    client->send_command(3, "SELECT i, s FROM big WHERE i = " + std::to_string(key));
                    const result_set answer = read_result(*client);
                    // The row count is checked before rows[0] is touched. A NULL value compares
                    // unequal to any text, so it counts as wrong.
                    if (answer.error || answer.rows.size() != 1 || answer.rows[0][0] != std::to_string(key) ||
                        answer.rows[0][1] != filler() + std::to_string(key) || !answer.sequence_ok) {
                        failures[c] = "wrong answer to query " + std::to_string(q);
                        return;
                    }
                }
            } catch (const std::exception& e) {
                failures[c] = e.what();
            }
        });
    }
    for (auto& t : threads) t.join();
    return failures;
}

}  // namespace gateway_test

#pragma once
// A gateway under load from hand-written clients: the data they read, their result reader,
// and a round of clients that check every answer. Shared by the tests and the benchmark.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "raw_client.h"

namespace gateway_test {

constexpr int big_rows = 3000;
// The text of row i's "s" is filler() + i.
const std::string& filler();

// Alice's catalogue and "big" in test: 3000 rows of about 220 bytes, so that a result takes
// several chunks.
std::string streaming_fixture();

// A result set read packet by packet: its rows as texts (NULL as nothing), or its error.
struct result_set {
    std::vector<std::vector<std::optional<std::string>>> rows;
    std::optional<packet> error;
    bool sequence_ok = true;  // every packet numbered one after the previous
};

// Reads the answer to a COM_QUERY; throws when the connection closes or the answer is malformed.
result_set read_result(raw_client& client);

// Alice logged in, with test as her current database.
std::unique_ptr<raw_client> logged_in(int port);

// `clients` threads at once, each sending `queries` selects of one row and checking every
// answer; one text per client, empty when all its answers were right.
std::vector<std::string> run_load(int port, int clients, int queries);

}  // namespace gateway_test

// The gateway under full load: 32 clients at once, 200 queries each, through the host
// program against the stand-in server, every answer checked. Reports queries per second and
// the p50 and p99 latency of one query (send to last packet read), in microseconds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "fixture.h"
#include "load.h"

namespace {

using clock_type = std::chrono::steady_clock;

// The load of run_load, with the time of every answer kept.
std::string timed_load(int port, int clients, int queries, std::vector<double>& latencies_us) {
    // Guards failure and latencies_us, which the client threads share. Each thread gathers its
    // times in its own vector and takes the lock only at its end, so the lock does not disturb the
    // measured queries.
    std::mutex lock;
    std::string failure;
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
        // The client number is captured by value because the loop changes it while threads run;
        // the references stay valid because the threads are joined before the return.
        threads.emplace_back([&, c] {
            std::vector<double> own;
            try {
                auto client = gateway_test::logged_in(port);
                for (int q = 0; q < queries; ++q) {
                    // Spreads the clients over the table in a repeatable way. With 32 clients and
                    // 200 queries the sum peaks at 21086560, well inside an int.
                    const int key = (c * 7919 + q * 104729) % gateway_test::big_rows;
                    const auto start = clock_type::now();
                    client->send_command(3, "SELECT i, s FROM big WHERE i = " + std::to_string(key));
                    const auto answer = gateway_test::read_result(*client);
                    // The clock stops before the answer is checked, so the comparison is not
                    // measured.
                    own.push_back(std::chrono::duration<double, std::micro>(clock_type::now() - start).count());
                    if (answer.error || answer.rows.size() != 1 || answer.rows[0][0] != std::to_string(key)) {
                        throw std::runtime_error("wrong answer to query " + std::to_string(q));
                    }
                }
            } catch (const std::exception& e) {
                const std::lock_guard<std::mutex> guard(lock);
                // A failure ends only this client, and a later one overwrites the text. The times
                // gathered before it are still added below.
                failure = e.what();
            }
            const std::lock_guard<std::mutex> guard(lock);
            latencies_us.insert(latencies_us.end(), own.begin(), own.end());
        });
    }
    for (auto& t : threads) t.join();
    return failure;
}

double percentile(std::vector<double>& values, double p) {
    if (values.empty()) return 0;
    // Rounds the rank down: 12800 values at 0.99 give index 12671. nth_element then reorders the
    // caller's vector just enough to put the right value there.
    const auto at = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1));
    std::nth_element(values.begin(), values.begin() + static_cast<long>(at), values.end());
    return values[at];
}

void gateway_load(benchmark::State& state) {
    const int clients = static_cast<int>(state.range(0));
    const int queries = static_cast<int>(state.range(1));
    gateway_test::servers servers(gateway_test::streaming_fixture());
    std::vector<double> latencies_us;
    for (auto _ : state) {
        const std::string failure = timed_load(servers.gateway.port(), clients, queries, latencies_us);
        if (!failure.empty()) {
            state.SkipWithError(failure.c_str());
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * clients * queries);
    state.counters["p50_us"] = percentile(latencies_us, 0.50);
    state.counters["p99_us"] = percentile(latencies_us, 0.99);
    if (servers.gateway.stop() != 0) state.SkipWithError("the gateway did not end cleanly");
}

// Real time is needed because the queries run on other threads while the benchmark's own thread
// waits in join.
BENCHMARK(gateway_load)->Args({32, 200})->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

}  // namespace

// The gateway under full load: 32 clients at once, 200 queries each, through the host
// program against the stand-in server, every answer checked.
#include <benchmark/benchmark.h>

#include <memory>

#include "fixture.h"
#include "load.h"

namespace {

void gateway_load(benchmark::State& state) {
    const int clients = static_cast<int>(state.range(0));
    const int queries = static_cast<int>(state.range(1));
    gateway_test::servers servers(gateway_test::streaming_fixture());
    for (auto _ : state) {
        for (const auto& failure : gateway_test::run_load(servers.gateway.port(), clients, queries)) {
            if (!failure.empty()) {
                state.SkipWithError(failure.c_str());
                return;
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * clients * queries);
    if (servers.gateway.stop() != 0) state.SkipWithError("the gateway did not end cleanly");
}

BENCHMARK(gateway_load)->Args({32, 200})->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

}  // namespace

// Statements through the translator's standard-input mode, as `querylathe --noninteractive`
// runs them: parse, query model, pipelines and printing, one engine connection each.
#include <benchmark/benchmark.h>
#include <easylogging++.h>

#include <boost/asio/io_context.hpp>
#include <sstream>

#include "config.h"
#include "input_modes.h"
#include "mysql/library.h"
#include "querylathe.h"
#include "schema/mock_schema.h"
#include "session.h"
#include "engine_main.h"

namespace {

void statements_from_standard_input(benchmark::State& state) {
    using namespace tarnelsql;
    boost::asio::io_context io;
    session context(io, boost::asio::ip::tcp::socket(io), std::make_shared<config>(),
                    std::make_shared<schema::mock_schema>(std::string(EXAMPLE_SCHEMA)));
    std::string input;
    for (int i = 0; i < state.range(0); ++i) {
        input += "SELECT s.amount, c.name FROM sales s JOIN customers c ON s.customer_id = c.id\n"
                 "WHERE s.quantity > " + std::to_string(i) + "\n\n";
    }
    for (auto _ : state) {
        std::istringstream in(input);
        std::ostringstream out, err;
        run_noninteractive(in, out, [&](const std::string& sql) { querylathe(context, sql, out, err); });
        benchmark::DoNotOptimize(out.str());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(statements_from_standard_input)->Arg(300)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return run_engine_benchmarks(argc, argv); }

// Cost of one statement on the embedded engine: the parse on the thread's reused connection
// and thread context, and the engine's per-statement reset before the next.
#include <benchmark/benchmark.h>
#include <easylogging++.h>

#include <string>

#include "engine_main.h"
#include "exception.h"
#include "mysql/library.h"
#include "mysql/parser.h"

namespace {

using tarnelsql::mysql::parser;

// A new parser is made in each round, so its construction and destruction are timed along with the
// parse. The text itself is built before the loop.
void parse_statement(benchmark::State& state, const std::string& sql) {
    for (auto _ : state) {
        parser p("test");
        benchmark::DoNotOptimize(p.get_lex(sql));
    }
}

void parse_syntax_error(benchmark::State& state) {
    for (auto _ : state) {
        parser p("test");
        // WHERE without a condition is a syntax error, so the time includes throwing and catching
        // the exception. Any other exception type leaves the benchmark.
        try {
            p.get_lex("SELECT a FROM t WHERE");
        } catch (const tarnelsql::parse_error&) {
        }
    }
}

BENCHMARK_CAPTURE(parse_statement, simple_select, std::string("SELECT a, b FROM t WHERE a = 1"))
    ->Unit(benchmark::kMicrosecond);
// Joins, range and pattern filters, grouping, HAVING, sorting and a limit in one statement, as a
// contrast to the single-table select above.
BENCHMARK_CAPTURE(parse_statement, star_join,
                  std::string("SELECT d.region, p.category, SUM(f.amount) AS total, COUNT(*) FROM sales f "
                              "JOIN dates d ON f.date_id = d.id JOIN products p ON f.product_id = p.id "
                              "WHERE d.year BETWEEN 2020 AND 2023 AND p.name LIKE 'a%' "
                              "GROUP BY d.region, p.category HAVING total > 100 ORDER BY total DESC LIMIT 10"))
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(parse_syntax_error)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return run_engine_benchmarks(argc, argv); }

// What a statement costs beyond the engine's own parse. For the star-schema benchmark's 13
// reports and the TPC-H-shaped statements that translate, side by side:
//   parse       the engine's parse alone, on a connection reused from statement to statement;
//   translation the standard-input mode's road (parse, query model, pipelines, printed form);
//   gateway     a gateway worker's road on a thread of its own (parse, translate, build the
//               aggregation command).
// After the runs it prints a table: microseconds per statement and the ratio to the parse.
// `--rss` instead runs the translation road 100,000 times (BENCH_RSS_STATEMENTS) on the main
// thread and on a worker thread and prints the resident size after 1,000 and at the end.
#include <benchmark/benchmark.h>
#include <easylogging++.h>
#include <unistd.h>

#include <boost/asio/io_context.hpp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "config.h"
#include "input_modes.h"
#include "log.h"
#include "mysql/library.h"
#include "mysql/parser.h"
#include "query/query.h"
#include "querylathe.h"
#include "schema/mock_schema.h"
#include "session.h"

namespace {

using namespace tarnelsql;

struct statement_set {
    std::string name;
    std::string schema;
    std::vector<std::string> statements;
};

// The statement of a golden case file, without its `-- ` why-lines.
std::string statement_of(const std::string& path) {
    std::ifstream in(path);
    std::string line, sql;
    while (std::getline(in, line)) {
        if (line.rfind("-- ", 0) == 0 || line.empty()) continue;
        sql += line + "\n";
    }
    return sql;
}

// Blocks of lines separated by empty lines, as the standard-input mode reads them.
std::vector<std::string> blocks_of(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream out;
    std::vector<std::string> blocks;
    run_noninteractive(in, out, [&](const std::string& sql) { blocks.push_back(sql); });
    return blocks;
}

class fixture {
public:
    explicit fixture(const std::string& schema)
        : _session(_io, boost::asio::ip::tcp::socket(_io), std::make_shared<config>(),
                   std::make_shared<schema::mock_schema>(schema)) {}
    session& get() { return _session; }

private:
    boost::asio::io_context _io;
    session _session;
};

// Only the statements that give a pipeline: the others would measure a refusal.
std::vector<std::string> translatable(const std::string& schema, const std::vector<std::string>& statements) {
    fixture f(schema);
    std::vector<std::string> kept;
    for (const auto& sql : statements) {
        std::ostringstream out, err;
        querylathe(f.get(), sql, out, err);
        if (err.str().empty()) kept.push_back(sql);
    }
    return kept;
}

const std::vector<statement_set>& statement_sets() {
    static const std::vector<statement_set> sets = [] {
        const std::string star = std::string(GOLDEN_DIR) + "/star/";
        statement_set ssb{"ssb", star + "schema.json", {}};
        const char* reports[] = {"01-q1-1", "02-q1-2", "03-q1-3", "04-q2-1", "05-q2-2", "06-q2-3", "07-q3-1",
                                 "08-q3-2", "09-q3-3", "10-q3-4", "11-q4-1", "12-q4-2", "13-q4-3"};
        for (const char* report : reports) ssb.statements.push_back(statement_of(star + report + ".sql"));
        const std::string tpch = std::string(BENCH_DIR) + "/tpch/";
        statement_set tpch_set{"tpch", tpch + "schema.json", {}};
        tpch_set.statements = translatable(tpch_set.schema, blocks_of(tpch + "queries.sql"));
        return std::vector<statement_set>{ssb, tpch_set};
    }();
    return sets;
}

void count_statements(benchmark::State& state, const statement_set& set) {
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(set.statements.size()));
    state.counters["statements"] = static_cast<double>(set.statements.size());
}

void engine_parse(benchmark::State& state, const statement_set* set) {
    mysql::parser reused("test");
    for (auto _ : state) {
        for (const auto& sql : set->statements) benchmark::DoNotOptimize(reused.get_lex(sql));
    }
    count_statements(state, *set);
}

void translation(benchmark::State& state, const statement_set* set) {
    fixture f(set->schema);
    for (auto _ : state) {
        for (const auto& sql : set->statements) {
            std::ostringstream out, err;
            querylathe(f.get(), sql, out, err);
            benchmark::DoNotOptimize(out.str());
        }
    }
    count_statements(state, *set);
}

// One gateway statement up to the command sent to the backend; the log line's text included.
void gateway_statement(session& s, const std::string& sql) {
    query::query statement(s, sql, false);
    statement.build_pipeline();
    benchmark::DoNotOptimize(statement.main_pipeline().built_pipeline().view_array());
    benchmark::DoNotOptimize(statement.to_string());
}

// Runs `work` on a thread set up as a gateway worker is.
void on_worker(const std::function<void()>& work) {
    std::thread worker([&] {
        mysql::library::init_thread();
        work();
        mysql::library::end_thread();
    });
    worker.join();
}

void gateway_road(benchmark::State& state, const statement_set* set) {
    fixture f(set->schema);
    on_worker([&] {
        for (auto _ : state) {
            for (const auto& sql : set->statements) gateway_statement(f.get(), sql);
        }
    });
    count_statements(state, *set);
}

// Collects real time per statement of every run, then prints the side-by-side table.
class side_by_side final : public benchmark::ConsoleReporter {
public:
    // Colours only on a terminal, as the library's own console reporter does.
    side_by_side() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.iterations == 0 || run.error_occurred) continue;
            const auto found = run.counters.find("statements");
            if (found == run.counters.end()) continue;
            const double seconds = run.real_accumulated_time / static_cast<double>(run.iterations);
            _per_statement_us[run.benchmark_name()] = seconds * 1e6 / found->second.value;
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\n%-6s %10s %14s %8s %12s %8s\n", "set", "parse us", "translation us", "ratio", "gateway us",
                    "ratio");
        for (const auto& set : statement_sets()) {
            const double parse = value("engine_parse/" + set.name);
            const double translated = value("translation/" + set.name);
            const double gateway = value("gateway_road/" + set.name);
            if (parse <= 0) continue;
            std::printf("%-6s %10.1f %14.1f %8.2f %12.1f %8.2f\n", set.name.c_str(), parse, translated,
                        translated / parse, gateway, gateway / parse);
        }
    }

private:
    double value(const std::string& prefix) const {
        for (const auto& [name, us] : _per_statement_us) {
            if (name.rfind(prefix, 0) == 0) return us;
        }
        return 0;
    }
    std::map<std::string, double> _per_statement_us;
};

void register_sets() {
    for (const auto& set : statement_sets()) {
        benchmark::RegisterBenchmark(("engine_parse/" + set.name).c_str(), engine_parse, &set)
            ->Unit(benchmark::kMicrosecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("translation/" + set.name).c_str(), translation, &set)
            ->Unit(benchmark::kMicrosecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("gateway_road/" + set.name).c_str(), gateway_road, &set)
            ->Unit(benchmark::kMicrosecond)
            ->UseRealTime();
    }
}

// The standard-input mode over one block of statements, as `querylathe --noninteractive` runs it.
void statements_from_standard_input(benchmark::State& state) {
    fixture f(EXAMPLE_SCHEMA);
    std::string input;
    for (int i = 0; i < state.range(0); ++i) {
        input +=
            "SELECT s.amount, c.name FROM sales s JOIN customers c ON s.customer_id = c.id\n"
            "WHERE s.quantity > " +
            std::to_string(i) + "\n\n";
    }
    for (auto _ : state) {
        std::istringstream in(input);
        std::ostringstream out, err;
        run_noninteractive(in, out, [&](const std::string& sql) { querylathe(f.get(), sql, out, err); });
        benchmark::DoNotOptimize(out.str());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(statements_from_standard_input)->Arg(300)->Unit(benchmark::kMillisecond);

long resident_kib() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Resident size after 1,000 statements and after `total`, through `run_one`.
void report_rss(const char* road, long total, const std::function<void(long)>& run_one) {
    long after_thousand = 0;
    for (long i = 0; i < total; ++i) {
        run_one(i);
        if (i + 1 == 1000) after_thousand = resident_kib();
    }
    const long at_end = resident_kib();
    std::printf("%-12s RSS after 1,000: %ld KiB, after %ld: %ld KiB (%+.1f %%)\n", road, after_thousand, total, at_end,
                100.0 * static_cast<double>(at_end - after_thousand) / static_cast<double>(after_thousand));
}

int run_rss_check() {
    const char* configured = std::getenv("BENCH_RSS_STATEMENTS");
    const long total = configured ? std::atol(configured) : 100000;
    const statement_set& set = statement_sets().front();
    fixture f(set.schema);
    report_rss("translation", total, [&](long i) {
        std::ostringstream out, err;
        querylathe(f.get(), set.statements[static_cast<std::size_t>(i) % set.statements.size()], out, err);
    });
    on_worker([&] {
        report_rss("gateway", total, [&](long i) {
            gateway_statement(f.get(), set.statements[static_cast<std::size_t>(i) % set.statements.size()]);
        });
    });
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const bool rss = argc > 1 && std::strcmp(argv[1], "--rss") == 0;
    // Logging as the translator has it without --verbose.
    tarnelsql::log::init_console(false);
    tarnelsql::mysql::library::init("");
    int status = 0;
    if (rss) {
        status = run_rss_check();
    } else {
        benchmark::Initialize(&argc, argv);
        if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
            status = 1;
        } else {
            register_sets();
            side_by_side reporter;
            benchmark::RunSpecifiedBenchmarks(&reporter);
            benchmark::Shutdown();
        }
    }
    tarnelsql::mysql::library::end();
    return status;
}

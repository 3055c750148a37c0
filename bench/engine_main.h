#pragma once
// The main of a benchmark that runs the SQL engine: it starts once per process, so around
// all benchmarks, with log lines off (they would be measured too).
#include <benchmark/benchmark.h>
#include <easylogging++.h>

#include "mysql/library.h"

inline int run_engine_benchmarks(int argc, char** argv) {
    el::Configurations quiet;
    quiet.setToDefault();
    quiet.set(el::Level::Global, el::ConfigurationType::Enabled, "false");
    el::Loggers::reconfigureLogger("default", quiet);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    tarnelsql::mysql::library::init("");
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    tarnelsql::mysql::library::end();
    return 0;
}

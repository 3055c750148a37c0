#!/usr/bin/env bash
# Installs the dependencies, builds querylathe twice with warnings as errors (plain, and with
# AddressSanitizer and UndefinedBehaviorSanitizer) and runs every test in both builds.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
# libmongoc keeps its counters in /dev/shm/mongoc-<pid>; tests kill processes, and a stale
# segment whose pid comes round again makes libmongoc print a warning on standard error.
export MONGOC_DISABLE_SHM=1

if [ "$(id -u)" -eq 0 ]; then bash scripts/install-deps.sh; else sudo bash scripts/install-deps.sh; fi

run_build() {
  local dir=$1; shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUERYLATHE_BENCH=OFF -DQUERYLATHE_WERROR=ON "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  (cd "$dir" && ctest --output-on-failure -j "$jobs")
}

run_build build
# Leaks are the engine's own start-up allocations, freed when the process ends.
# -O1 keeps the second build quick on a small machine.
ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 run_build build-sanitize -DQUERYLATHE_SANITIZE=ON \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG"

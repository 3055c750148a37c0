#!/usr/bin/env bash
# Checks that every tracked C++ file in src, driver, tests and bench follows .clang-format:
# prints each difference and ends with status 1 when a file needs formatting.
# With --fix, formats those files in place instead.
set -euo pipefail
cd "$(dirname "$0")/.."
format=${CLANG_FORMAT:-clang-format}
if ! command -v "$format" >/dev/null; then
  echo "check-format.sh: $format not found (scripts/install-deps.sh installs it)" >&2
  exit 2
fi
mode=(--dry-run -Werror)
if [ "${1:-}" = --fix ]; then mode=(-i); fi
if ! git ls-files -z -- 'src/*.cpp' 'src/*.h' 'driver/*.cpp' 'driver/*.h' 'tests/*.cpp' 'tests/*.h' \
                      'bench/*.cpp' 'bench/*.h' |
     xargs -0 -n 16 -P "$(nproc)" "$format" "${mode[@]}"; then
  [ "${1:-}" = --fix ] || echo "check-format.sh: files differ from .clang-format; scripts/check-format.sh --fix formats them" >&2
  exit 1
fi

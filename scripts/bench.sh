#!/bin/sh
# Builds the benchmarks optimised and runs them all.
set -e
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DBRDLIB_TESTS=OFF >/dev/null
cmake --build build/bench -j "$jobs" >/dev/null
for b in build/bench/bench/*_bench; do "$b" "$@"; done

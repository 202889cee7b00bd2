#!/bin/sh
# Builds the library and runs the example program on the simulated machine.
set -e
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DBRDLIB_TESTS=OFF -DBRDLIB_BENCH=OFF >/dev/null
cmake --build build/release -j "$jobs" >/dev/null
BRDLIB_PLATFORM=sim exec build/release/tools/portdemo "$@"

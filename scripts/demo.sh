#!/bin/sh
# Builds the library and runs the watchdog demo on the simulated machine of
# demo/wdogdemo.machine; every port access it makes is traced on standard error
# (BRDLIB_SIM_TRACE=0 turns the trace off).
set -e
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DBRDLIB_TESTS=OFF -DBRDLIB_BENCH=OFF >/dev/null
cmake --build build/release -j "$jobs" >/dev/null
BRDLIB_PLATFORM=sim BRDLIB_SIM_MACHINE=demo/wdogdemo.machine BRDLIB_SIM_TRACE=${BRDLIB_SIM_TRACE-1} \
  exec build/release/demo/wdogdemo "$@"

#!/bin/sh
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and runs
# every test but the soak (label "soak"; sh scripts/soak.sh runs it).
set -e
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build/test -DCMAKE_BUILD_TYPE=Debug -DBRDLIB_SANITIZE=address,undefined
cmake --build build/test -j "$jobs"
ctest --test-dir build/test -j "$jobs" --output-on-failure -LE soak

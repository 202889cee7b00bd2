#!/bin/sh
# Builds the tests as scripts/test.sh does (AddressSanitizer and UndefinedBehaviorSanitizer)
# and runs the soak that the default run leaves out (ctest label "soak"): 100 million
# samples through the FIFO family's interrupt chain, a few minutes.
set -e
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build/test -DCMAKE_BUILD_TYPE=Debug -DBRDLIB_SANITIZE=address,undefined
cmake --build build/test -j "$jobs" --target test_soak
ctest --test-dir build/test -L soak --output-on-failure --verbose

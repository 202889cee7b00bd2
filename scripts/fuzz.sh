#!/bin/sh
# Builds the fuzzing targets of tests/fuzz with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer (build/fuzz) and runs each for SECONDS (default 20) with
# WORKERS jobs side by side (default 1). Inputs that reach new code are kept in
# build/fuzz/corpus/TARGET (the seeds of tests/fuzz/corpus/TARGET are read, never
# written); a crash, an input running more than 30 s or a leak stops the run with the
# input in build/fuzz/findings/.
#
#   sh scripts/fuzz.sh [SECONDS [WORKERS]]
set -e
cd "$(dirname "$0")/.."
seconds=${1:-20}
workers=${2:-1}
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-14 \
  -DCMAKE_C_COMPILER=clang-14 -DBRDLIB_FUZZ=ON -DBRDLIB_SANITIZE=address,undefined
cmake --build build/fuzz -j "$jobs"
mkdir -p build/fuzz/findings
fork=""
if [ "$workers" -gt 1 ]; then fork="-fork=$workers"; fi
for target in api machine_file conversions; do
  mkdir -p "build/fuzz/corpus/$target"
  dict=""
  if [ -f "tests/fuzz/$target.dict" ]; then dict="-dict=tests/fuzz/$target.dict"; fi
  echo "fuzz: $target for ${seconds} s"
  build/fuzz/tests/fuzz/fuzz_$target $fork $dict -max_total_time="$seconds" -timeout=30 \
    -print_final_stats=1 -artifact_prefix=build/fuzz/findings/ \
    "build/fuzz/corpus/$target" "tests/fuzz/corpus/$target"
done
echo "fuzz: no findings"

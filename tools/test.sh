#!/usr/bin/env bash
# Builds and runs every test: the Release build first, then the sanitizer build.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-2}

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVAROX_SANITIZE=ON >/dev/null
cmake --build build-sanitize -j"$jobs"
# The slow cases (deep perft, the depth-7 bench signatures) take minutes under the sanitizers;
# the quick set covers the same code. The fuzz smoke test ran with the Release build.
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build-sanitize --output-on-failure -j"$jobs" -LE 'slow|fuzz'

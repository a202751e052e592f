#!/usr/bin/env bash
# Builds and runs every test: the Release build first, then the sanitizer build, then the
# thread sanitizer's run of varox 2's threaded tests.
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

# varox 2's search threads share the table and the stop: the thread sanitizer watches the
# threaded tests (the rest run on one thread, as above).
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVAROX_TSAN=ON >/dev/null
cmake --build build-tsan -j"$jobs" --target varox_tests
# (The faithful table's pager thread is joined only when a search needs its pages: a leak to the
# sanitizer, not to the tests.)
TSAN_OPTIONS="halt_on_error=1 report_thread_leaks=0" build-tsan/tests/varox_tests \
    --gtest_filter='*Threads*'

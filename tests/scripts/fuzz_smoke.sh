#!/usr/bin/env bash
# Builds the command-loop fuzz target and its UCI twin with clang++ (CMake option VAROX_FUZZ)
# and runs each briefly, seeded with the transcript inputs of its protocol. Skips (status 0)
# when clang++ or libFuzzer is not available. CTest runs it under the label fuzz, once per test
# run of tools/test.sh.
#
# Usage: bash tests/scripts/fuzz_smoke.sh BUILD_DIR [SECONDS]   (from the repository root)
set -euo pipefail

build=${1:?usage: fuzz_smoke.sh BUILD_DIR [SECONDS]}
seconds=${2:-${FUZZ_SECONDS:-25}}
root=$(pwd)
out="$build/fuzz-smoke"
mkdir -p "$out"
flags=(-fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)

if ! command -v clang++ >/dev/null; then
    echo "SKIP: clang++ is not installed"
    exit 0
fi
echo 'extern "C" int LLVMFuzzerTestOneInput(const char*, unsigned long) { return 0; }' \
    >"$out/probe.cpp"
if ! clang++ "${flags[@]}" "$out/probe.cpp" -o "$out/probe" 2>"$out/probe.log"; then
    echo "SKIP: clang++ cannot build libFuzzer targets here:"
    head -n 5 "$out/probe.log"
    exit 0
fi

# The targets are built the one way there is: the project's VAROX_FUZZ option, with clang++,
# in a build directory of their own.
fuzz_build="$out/build"
echo "building the fuzz targets in $fuzz_build"
if ! { cmake -S "$root" -B "$fuzz_build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVAROX_FUZZ=ON \
    -DVAROX_TESTS=OFF -DCMAKE_CXX_COMPILER=clang++ >"$out/build.log" 2>&1 &&
    cmake --build "$fuzz_build" --target varox-fuzz-commands varox-fuzz-uci -j"${JOBS:-2}" \
        >>"$out/build.log" 2>&1; }; then
    echo "FAIL: the fuzz targets do not build:"
    tail -n 30 "$out/build.log"
    exit 1
fi

# Each target: the xboard command loop, and its twin for the UCI loop, seeded with the
# transcript inputs of its protocol.
for fuzz in commands uci; do
    target="$fuzz_build/varox-fuzz-$fuzz"
    corpus="$out/corpus_$fuzz"
    mkdir -p "$corpus"
    if [ $fuzz = uci ]; then
        cp tests/transcripts/uci_*.in "$corpus/"
    else
        cp $(ls tests/transcripts/*.in | grep -v /uci_) "$corpus/"
    fi
    echo "fuzzing $fuzz for $seconds s"
    if ! "$target" -max_total_time="$seconds" -max_len=4096 -timeout=20 -rss_limit_mb=2048 \
        -artifact_prefix="$out/$fuzz-" -print_final_stats=1 "$corpus" >"$out/fuzz_$fuzz.log" 2>&1; then
        echo "FAIL: the fuzzer found a problem (input saved under $out/):"
        grep -v -e '^#' -e '^INFO' "$out/fuzz_$fuzz.log" | head -n 60
        exit 1
    fi
    grep -e '^Done' -e 'stat::number_of_executed_units' -e 'stat::peak_rss_mb' "$out/fuzz_$fuzz.log" || true
done
echo "fuzz smoke passed"

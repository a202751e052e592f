#!/usr/bin/env bash
# CI: builds (without running) the sanitizer and thread-sanitizer configurations of
# tools/test.sh for other processors than the one CI runs on: plain x86-64 and x86-64-v4
# (AVX-512). A program that compiles and links only with the build machine's instructions
# fails here, wherever CI runs.
#
# Usage: tools/check_arches.sh [ARCH...]   (default: x86-64 x86-64-v4)
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-2}
arches=("$@")
[ ${#arches[@]} -gt 0 ] || arches=(x86-64 x86-64-v4)

for arch in "${arches[@]}"; do
    for sanitizer in SANITIZE TSAN; do
        dir=build-arch-$arch-${sanitizer,,}
        echo "check_arches: -march=$arch with VAROX_$sanitizer in $dir"
        cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVAROX_ARCH="$arch" \
            -DVAROX_$sanitizer=ON -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >/dev/null
        cmake --build "$dir" -j"$jobs" >"$dir/build.log" 2>&1 || {
            grep -E -B2 -A8 'error|Error' "$dir/build.log" | head -60
            echo "check_arches: the build for -march=$arch with VAROX_$sanitizer failed" >&2
            exit 1
        }
    done
done
echo "check_arches: every configuration built for ${arches[*]}"

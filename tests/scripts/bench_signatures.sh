#!/usr/bin/env bash
# Each edition's bench program at its default depth must print the signature pinned in
# tests/bench_signatures.txt. Run from the source root: bash tests/scripts/bench_signatures.sh BUILD_DIR
set -uo pipefail
build=${1:?usage: bench_signatures.sh BUILD_DIR}
failures=0
while read -r edition signature; do
    case "$edition" in '' | '#'*) continue ;; esac
    program=$build/varox-bench
    [ "$edition" = 1.2 ] || program=$build/varox-bench-$edition
    total=$("$program" | sed -n 's/^Total nodes: //p')
    if [ "$total" = "$signature" ]; then
        echo "edition $edition: $total"
    else
        echo "FAIL edition $edition: $program prints '${total}', pinned $signature"
        failures=$((failures + 1))
    fi
done <tests/bench_signatures.txt
exit $((failures > 0))

#!/usr/bin/env bash
# The include rule: the folders are layers, core -> movegen -> eval -> seam -> searcher ->
# book -> front -> datagen -> tools, with searcher2 (varox 2's engine) at searcher's rank, seam
# (the records a protocol and an engine exchange) below both engines and datagen (varox 2's
# data generator and its file format) above the front ends whose setup it reads; a file includes
# headers of its own layer or below only (editions/edition.h, the per-program settings, may be
# read from any layer); no two modules include each other.
# Run from anywhere; prints each breach and fails if there is one.
set -euo pipefail
cd "$(dirname "$0")/.."

declare -A rank=([core]=0 [movegen]=1 [eval]=2 [seam]=3 [searcher]=4 [searcher2]=4 [book]=5
    [front]=6 [datagen]=7 [tools]=8)
failures=0

# "file included-header" pairs of the project's own headers.
pairs=$(git ls-files 'core/*' 'movegen/*' 'eval/*' 'seam/*' 'searcher/*' 'searcher2/*' 'book/*' 'front/*' \
    'datagen/*' 'editions/*' 'tools/*.cpp' 'tools/*.h' 'tests/*.cpp' 'tests/*.h' |
    grep -E '\.(cpp|h)$' | xargs grep -H -E '^#include "[^"]+\.h"' |
    sed -E 's/^([^:]+):#include "([^"]+)".*/\1 \2/')

while read -r file header; do
    [ -n "$file" ] || continue
    from=${file%%/*}
    to=${header%%/*}
    [ "$header" = editions/edition.h ] && continue
    if [ -n "${rank[$from]:-}" ] && [ -n "${rank[$to]:-}" ] && [ "${rank[$to]}" -gt "${rank[$from]}" ]; then
        echo "$file includes $header: a higher layer"
        failures=$((failures + 1))
    fi
done <<<"$pairs"

# A module is a path without its extension; a.cpp or a.h including b.h and b.cpp or b.h
# including a.h is a pair that includes each other.
edges=$(echo "$pairs" | sed -E 's/\.(cpp|h) / /; s/\.h$//' | awk '$1 != $2' | sort -u)
while read -r a b; do
    [ -n "$a" ] || continue
    if echo "$edges" | grep -qx "$b $a" && [[ "$a" < "$b" ]]; then
        echo "$a and $b include each other"
        failures=$((failures + 1))
    fi
done <<<"$edges"

[ "$failures" -eq 0 ] && echo "includes: every file includes its own layer or below, no cycle of two"
exit $((failures > 0))

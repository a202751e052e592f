#!/bin/bash
# The committed book records must be exactly what the generator makes of book/openings.txt
# with the current keys. Run from the source root: bash tests/scripts/book_fresh.sh <build-dir>
set -u
build=${1:?usage: book_fresh.sh <build-dir>}
generator=$build/varox-make-book
if [ ! -x "$generator" ]; then
    echo "book_fresh: $generator not built" >&2
    exit 1
fi
fresh=$(mktemp "${TMPDIR:-/tmp}/book_data.XXXXXX.cpp")
trap 'rm -f "$fresh" "$fresh.tmp"' EXIT
if ! "$generator" book/openings.txt "$fresh"; then
    echo "book_fresh: the generator refused book/openings.txt" >&2
    exit 1
fi
if ! diff -u book/book_data.cpp "$fresh"; then
    echo "book_fresh: book/book_data.cpp is stale; regenerate it with" >&2
    echo "    $generator book/openings.txt book/book_data.cpp" >&2
    exit 1
fi
echo "book_fresh: book/book_data.cpp is up to date"

#!/usr/bin/env bash
# The root makefile, as testing frameworks use it: "make EXE=PATH" builds varox2 at PATH, whose
# bench (on the command line, through "make bench" and in the UCI dialogue) counts what
# varox-bench-2.0 counts at the same depth; "make clean" removes the program and the folder.
# The makefile's build folder lives in BUILD_DIR, so that a second run only relinks.
#
# Usage: bash tests/scripts/make_exe.sh BUILD_DIR   (from the repository root)
set -uo pipefail

build=$(realpath "${1:?usage: make_exe.sh BUILD_DIR}")
depth=5
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

total=$("$build/varox-bench-2.0" $depth | sed -n 's/^Total nodes: //p')
[ -n "$total" ] || fail "$build/varox-bench-2.0 $depth printed no total"

exe=$scratch/out/varox2-test
mkdir -p "$scratch/out"
make_log=$scratch/make.log
if ! make EXE="$exe" BUILD="$build/make-build" >"$make_log" 2>&1; then
    tail -n 20 "$make_log"
    fail "make EXE=$exe failed"
fi
[ -x "$exe" ] || fail "make left no program at $exe"

# The last line of each bench, "N nodes X nps": N must be the total.
check_last() {
    local what=$1 last
    last=$(tail -n 1)
    [[ $last =~ ^([0-9]+)\ nodes\ [0-9]+\ nps$ ]] || { fail "$what: last line '$last'"; return; }
    [ "${BASH_REMATCH[1]}" = "$total" ] || fail "$what: ${BASH_REMATCH[1]} nodes, varox-bench-2.0 says $total"
}
"$exe" bench $depth | check_last "$exe bench $depth"
printf 'uci\nbench %d\nquit\n' $depth | "$exe" | check_last "bench $depth in the UCI dialogue"
make EXE="$exe" BUILD="$build/make-build" DEPTH=$depth bench 2>&1 | check_last "make bench DEPTH=$depth"

mkdir -p "$scratch/folder"
make EXE="$exe" BUILD="$scratch/folder" clean >/dev/null 2>&1 || fail "make clean failed"
[ ! -e "$exe" ] && [ ! -e "$scratch/folder" ] || fail "make clean left the program or the folder"

[ $failures -eq 0 ] && echo "make: $exe's bench $depth counts $total nodes, as varox-bench-2.0"
[ $failures -eq 0 ]

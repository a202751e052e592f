#!/usr/bin/env bash
# varox2 where the memory for the threads asked for is not there (ulimit -v 1000000, about a
# gigabyte; each thread costs about 3.2 MB of state and its stack): "setoption name Threads"
# is refused with an info string, the threads in use stay (counted in /proc), and the program
# searches on and takes a number of threads it can have. A table of cases, each from a fresh
# program: the threads in use before, the number asked for, and whether it is refused.
#   1024 threads: the threads' state is not there;
#   100 threads (8 MB stacks): the state is there, the stacks of the last threads are not.
# The sanitizers' builds reserve more address space than the limit allows: skipped there.
#
# Usage: bash tests/scripts/varox2_threads.sh BUILD_DIR   (from the repository root)
set -uo pipefail

build=${1:?usage: varox2_threads.sh BUILD_DIR}
engine=$build/varox2
[ -x "$engine" ] || { echo "FAIL: $engine is missing"; exit 1; }
if grep -qE '^VAROX_(SANITIZE|TSAN):BOOL=ON' "$build/CMakeCache.txt" 2>/dev/null; then
    echo "varox2 threads: skipped in a sanitizer build (it needs the address space ulimit -v cuts)"
    exit 0
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
# shellcheck source=tests/scripts/uci_pipe.sh
source "$(dirname "$0")/uci_pipe.sh"

# The engine under the limits, as the same process (exec), so that its threads can be counted.
cat >"$scratch/limited" <<EOF
#!/usr/bin/env bash
ulimit -v 1000000 -s 8192 || exit 1
exec "$engine"
EOF
chmod +x "$scratch/limited"

# The threads of the engine's process: the main one and the helpers.
threads_in_use() {
    threads=$(sed -n 's/^Threads:[[:space:]]*//p' "/proc/$engine_pid/status")
}

# threads before | threads asked for | refused or taken
cases=(
    "1|1024|refused"
    "4|1024|refused"
    "2|100|refused"
    "4|2|taken"
    "1|16|taken"
)
for entry in "${cases[@]}"; do
    IFS='|' read -r before asked expect <<<"$entry"
    what="Threads $asked after Threads $before"
    uci_start "$scratch/limited"
    uci_send "setoption name Threads value $before"
    uci_ready || fail "$what: no readyok after Threads $before"
    uci_send "setoption name Threads value $asked"
    if ! uci_ready; then
        fail "$what: no readyok (the program has ended?)"
        uci_show_transcript
        exec 3>&- 4<&-
        wait "$engine_pid"
        continue
    fi
    told=$(printf '%s\n' "${got[@]}" | grep -c '^info string Threads')
    want=$before
    if [ "$expect" = refused ]; then
        [ "$told" = 1 ] && grep -qx "info string Threads $asked: the system cannot give that many threads now; the search keeps its $before" \
            <(printf '%s\n' "${got[@]}") || fail "$what: not refused with one info string"
    else
        want=$asked
        [ "$told" = 0 ] || fail "$what: an info string where the threads were there"
    fi
    threads_in_use
    [ "$threads" = "$want" ] || fail "$what: $threads threads in use, $want expected"
    uci_send "position startpos moves e2e4"
    uci_go "go depth 6" || fail "$what: no bestmove after it"
    uci_send quit
    exec 3>&- 4<&-
    wait "$engine_pid"
    status=$?
    [ $status -eq 0 ] || fail "$what: status $status"
done

[ $failures -eq 0 ] && echo "varox2 threads: ${#cases[@]} cases under ulimit -v 1000000, none fatal"
[ $failures -ne 0 ] && uci_show_transcript
[ $failures -eq 0 ]

#!/usr/bin/env bash
# varox2 where the memory asked for is not there (ulimit -v 1000000, about a gigabyte): Threads
# (each thread costs about 3.2 MB of state and its stack) and Hash are refused with one info
# string each, the threads in use stay (counted in /proc), and the program searches on and
# takes what it can have. A table of cases, each from a fresh program: the option, its value
# before, the value asked for, and the value refused (none where it is taken).
#   Threads 1024: the threads' state is not there;
#   Threads 100 (8 MB stacks): the state is there, the stacks of the last threads are not;
#   Hash 2048 and Hash 99999999999 (set to the largest, a terabyte): the table is not there.
# The sanitizers' builds reserve more address space than the limit allows: skipped there.
#
# Usage: bash tests/scripts/varox2_memory.sh BUILD_DIR   (from the repository root)
set -uo pipefail

build=${1:?usage: varox2_memory.sh BUILD_DIR}
engine=$build/varox2
[ -x "$engine" ] || { echo "FAIL: $engine is missing"; exit 1; }
if grep -qE '^VAROX_(SANITIZE|TSAN):BOOL=ON' "$build/CMakeCache.txt" 2>/dev/null; then
    echo "varox2 memory: skipped in a sanitizer build (it needs the address space ulimit -v cuts)"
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

# The refusals' lines, by option: ASKED and BEFORE stand for the values.
declare -A refusal=(
    [Threads]="info string Threads ASKED: the system cannot give that many threads now; the search keeps its BEFORE"
    [Hash]="info string Hash ASKED MB: the system cannot give that much memory now; the table keeps its BEFORE MB"
)
# option | value before | value asked for | the value refused (Hash: after the clamp) or taken
cases=(
    "Threads|1|1024|1024"
    "Threads|4|1024|1024"
    "Threads|2|100|100"
    "Threads|4|2|"
    "Threads|1|16|"
    "Hash|16|2048|2048"
    "Hash|32|99999999999|1048576"
    "Hash|16|64|"
)
fen="r1bq1rk1/pp2bppp/2n1pn2/2pp4/3P4/2PBPN2/PP1N1PPP/R1BQ1RK1 w - - 0 8"
for entry in "${cases[@]}"; do
    IFS='|' read -r option before asked refused <<<"$entry"
    what="$option $asked after $option $before"
    uci_start "$scratch/limited"
    uci_send "setoption name $option value $before"
    uci_ready || fail "$what: no readyok after $option $before"
    uci_send "position fen $fen"
    uci_go "go depth 8" || fail "$what: no bestmove before"
    uci_send "setoption name $option value $asked"
    if ! uci_ready; then
        fail "$what: no readyok (the program has ended?)"
        uci_show_transcript
        exec 3>&- 4<&-
        wait "$engine_pid"
        continue
    fi
    told=$(printf '%s\n' "${got[@]}" | grep -c '^info string')
    if [ -n "$refused" ]; then
        line=${refusal[$option]/ASKED/$refused}
        line=${line/BEFORE/$before}
        [ "$told" = 1 ] && [ "${got[0]}" = "$line" ] ||
            fail "$what: not refused with one info string: $(printf '%s | ' "${got[@]}")"
    else
        [ "$told" = 0 ] || fail "$what: an info string where the memory was there: ${got[0]}"
    fi
    if [ "$option" = Threads ]; then
        threads_in_use
        want=$before
        [ -n "$refused" ] || want=$asked
        [ "$threads" = "$want" ] || fail "$what: $threads threads in use, $want expected"
    fi
    uci_go "go depth 8" || fail "$what: no bestmove after it"
    uci_send quit
    exec 3>&- 4<&-
    wait "$engine_pid"
    status=$?
    [ $status -eq 0 ] || fail "$what: status $status"
done

[ $failures -eq 0 ] && echo "varox2 memory: ${#cases[@]} cases under ulimit -v 1000000, none fatal"
[ $failures -ne 0 ] && uci_show_transcript
[ $failures -eq 0 ]

#!/usr/bin/env bash
# Drives varox-uci through a pipe with real time: "stop" and "isready" during a search, also
# behind lines that wait for its end, "go infinite" and "go ponder" holding their bestmove
# (in a mate too), "ponderhit", a clocked game that must not run out of time, the info lines
# of a long search, "quit" and the end of input during a search.
#
# Usage: bash tests/scripts/uci_timing.sh BUILD_DIR   (from the repository root)
#
# The machine may be busy: an answer that must come "at once" is measured three times and the
# best must be under 50 ms (the engine looks at its input every 1024 nodes, about a
# millisecond), while no single one may take longer than a second.
set -uo pipefail

build=${1:?usage: uci_timing.sh BUILD_DIR}
# UCI_PROGRAM names another UCI program of the build (varox2) to drive the same way.
engine=$build/${UCI_PROGRAM:-varox-uci}
# How long the move after a "ponderhit" may take with 10 s left: varox-uci's budget is
# 100 ms, varox2's soft limit about 400 ms and its hard limit a quarter of the clock.
ponder_limit=600
[ "${UCI_PROGRAM:-varox-uci}" = varox-uci ] || ponder_limit=2600
[ -x "$engine" ] || { echo "FAIL: $engine is missing"; exit 1; }

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
# The time in ms into $now, without a subshell: a fork on a busy machine takes longer than
# what is measured.
clock_now() {
    local t=${EPOCHREALTIME/./}
    now=$((10#$t / 1000))
}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkfifo "$scratch/in" "$scratch/out"
# The engine reads fd 3's other end and writes fd 4's. Other programs on a shared machine
# must not be what is measured: the engine gets a higher priority where that is allowed.
start() {
    nice -n -10 true 2>/dev/null && renice=(nice -n -10) || renice=()
    "${renice[@]}" "$engine" <"$scratch/in" >"$scratch/out" &
    engine_pid=$!
    exec 3>"$scratch/in" 4<"$scratch/out"
    send "setoption name OwnBook value false"
}
send() {
    printf '%s\n' "$1" >&3
}
# expect REGEX MS: reads lines until one matches; its arrival time goes to $seen (ms) and the
# line to $line. Status 1 when none came within MS milliseconds.
expect() {
    local deadline left wait_text
    clock_now
    deadline=$((now + $2))
    while :; do
        clock_now
        left=$((deadline - now))
        [ $left -gt 0 ] || return 1
        printf -v wait_text '%d.%03d' $((left / 1000)) $((left % 1000))
        IFS= read -r -t "$wait_text" line <&4 || return 1
        if [[ $line =~ $1 ]]; then
            clock_now
            seen=$now
            return 0
        fi
    done
}
# Reads what the engine has written so far, so that a measurement starts with an empty pipe
# (bash reads a pipe a byte at a time). The engine writes each line at once: a read that times
# out within a line (on a busy machine a long line takes bash longer than the timeout) goes on
# with the rest of it.
drain() {
    local status
    while :; do
        IFS= read -r -t 0.01 line <&4
        status=$?
        [ $status -eq 0 ] || { [ $status -gt 128 ] && [ -n "$line" ]; } || break
    done
}
# silent REGEX MS: no line matching REGEX may come within MS milliseconds.
silent() {
    ! expect "$1" "$2"
}
finish() {
    send quit
    exec 3>&- 4<&-
    wait "$engine_pid"
}
# time_reply COMMAND REGEX: sends COMMAND and adds the milliseconds until a line matching
# REGEX to latencies; false when none comes within 5 s.
time_reply() {
    send "$1"
    clock_now
    local sent=$now
    expect "$2" 5000 || return 1
    latencies+=($((seen - sent)))
}
# judge_latencies WHAT: three answers, the best under 50 ms and none over 1 s ("at once" with
# slack for a loaded machine).
judge_latencies() {
    local best=1000000 worst=0 v
    for v in "${latencies[@]}"; do
        [ "$v" -lt "$best" ] && best=$v
        [ "$v" -gt "$worst" ] && worst=$v
    done
    echo "$1: ${latencies[*]} ms"
    [ "${#latencies[@]}" -eq 3 ] || return 0
    [ "$best" -lt 50 ] || fail "$1 in $best ms at best"
    [ "$worst" -lt 1000 ] || fail "$1 in $worst ms"
}

# 1. "go infinite" holds its bestmove, even when the search ends by itself (a mate in one
# ends it at once), and answers "stop" at once.
start
latencies=()
for fen in "k7/8/1K6/8/8/8/8/7R w - - 0 1" "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3" \
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"; do
    send "position fen $fen"
    send "go infinite"
    silent '^bestmove' 1000 || fail "go infinite sent bestmove before stop ($fen)"
    drain
    time_reply stop '^bestmove [a-h][1-8][a-h][1-8]' || fail "no bestmove within 5 s of stop ($fen)"
done
judge_latencies "stop -> bestmove"

# 2. isready during a search is answered at once, and the search goes on.
latencies=()
send "position startpos"
send "go infinite"
for _ in 1 2 3; do
    sleep 0.2
    drain
    time_reply isready '^readyok$' || fail "no readyok within 5 s during a search"
done
silent '^bestmove' 300 || fail "isready ended the search"
send stop
expect '^bestmove' 5000 || fail "no bestmove after stop"
judge_latencies "isready -> readyok during a search"

# 3. go ponder: no bestmove before ponderhit, then the budget of the clock given (10 s left,
# no moves to go: 100 ms) counts from the ponderhit. In the mate position the search has
# ended long before, and the ponderhit is answered at once.
for fen in "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 2 3" \
    "k7/8/1K6/8/8/8/8/7R w - - 0 1"; do
    send "position fen $fen"
    send "go ponder wtime 10000 btime 10000"
    silent '^bestmove' 1000 || fail "go ponder sent bestmove before ponderhit ($fen)"
    drain
    send ponderhit
    clock_now
    sent=$now
    if expect '^bestmove [a-h][1-8][a-h][1-8]' 5000; then
        echo "ponderhit -> bestmove: $((seen - sent)) ms (budget 100 ms for varox-uci)"
        [ $((seen - sent)) -lt "$ponder_limit" ] ||
            fail "ponderhit answered after $((seen - sent)) ms"
    else
        fail "no bestmove within 5 s of ponderhit ($fen)"
    fi
done

# 4. A clocked game against itself at 1 s plus 0.1 s a move: neither clock may run out, and
# "go movetime" keeps to its time.
send "ucinewgame"
moves=""
clock=(1000 1000)
worst=0
for ply in $(seq 0 23); do
    side=$((ply % 2))
    send "position startpos moves$moves"
    send "go wtime ${clock[0]} btime ${clock[1]} winc 100 binc 100"
    clock_now
    sent=$now
    if ! expect '^bestmove' 5000; then
        fail "no bestmove within 5 s at ply $ply"
        break
    fi
    used=$((seen - sent))
    [ $used -gt $worst ] && worst=$used
    if [ $used -ge "${clock[$side]}" ]; then
        fail "ply $ply: $used ms used with ${clock[$side]} ms on the clock"
        break
    fi
    clock[$side]=$((clock[side] - used + 100))
    read -r _ move _ <<<"$line"
    [ "$move" = 0000 ] && break
    moves="$moves $move"
done
echo "clocked game: longest move $worst ms; clocks left ${clock[*]} ms"
send "position startpos"
send "go movetime 300"
clock_now
sent=$now
if expect '^bestmove' 5000; then
    echo "go movetime 300: $((seen - sent)) ms"
    [ $((seen - sent)) -lt 600 ] || fail "go movetime 300 took $((seen - sent)) ms"
else
    fail "no bestmove within 5 s of go movetime 300"
fi
finish

# 5. quit during a search: the bestmove, then the end, status 0.
start
send "go infinite"
sleep 0.3
send quit
expect '^bestmove' 5000 || fail "no bestmove after quit during a search"
exec 3>&- 4<&-
wait "$engine_pid"
status=$?
[ $status -eq 0 ] || fail "exit status $status after quit"

# 6. The end of the input during "go infinite": no stop can come any more, so the bestmove
# comes at once and the program ends.
start
send "go infinite"
sleep 0.3
exec 3>&-
expect '^bestmove' 5000 || fail "no bestmove at the end of the input during go infinite"
exec 4<&-
wait "$engine_pid"
status=$?
[ $status -eq 0 ] || fail "exit status $status at the end of the input"

# exits_within MS: the engine ends within MS milliseconds; its status goes to $status.
exits_within() {
    local tries=$(($1 / 10))
    for _ in $(seq "$tries"); do
        if ! kill -0 "$engine_pid" 2>/dev/null; then
            wait "$engine_pid"
            status=$?
            return 0
        fi
        sleep 0.01
    done
    kill "$engine_pid"
    wait "$engine_pid"
    return 1
}
# Lines that wait for the end of a search, in the order an interface might send them.
send_waiting_lines() {
    send "position startpos moves e2e4"
    send "debug on"
    send "ucinewgame"
    send "xyzzy"
}

# 7. Lines that wait for the end of the search hold up neither "isready" nor "stop" behind
# them; they run after the bestmove, in their order.
start
latencies=()
for _ in 1 2 3; do
    send "position startpos"
    send "go infinite"
    sleep 0.2
    send_waiting_lines
    drain
    time_reply isready '^readyok$' || fail "no readyok within 5 s behind waiting lines"
    silent '^bestmove' 300 || fail "isready or a waiting line ended the search"
    send stop
    expect '^bestmove' 5000 || fail "no bestmove after stop"
    expect "^info string unknown command 'xyzzy'$" 5000 || fail "the waiting lines did not run"
done
judge_latencies "isready behind waiting lines -> readyok"
latencies=()
for _ in 1 2 3; do
    send "position startpos"
    send "go infinite"
    sleep 0.2
    send_waiting_lines
    drain
    time_reply stop '^bestmove [a-h][1-8][a-h][1-8]' || fail "no bestmove within 5 s of stop behind waiting lines"
    expect "^info string unknown command 'xyzzy'$" 5000 || fail "the waiting lines did not run after stop"
done
judge_latencies "stop behind waiting lines -> bestmove"

# 8. "go infinite" in a stalemate and in a mate keeps its "bestmove 0000" for the stop.
for fen in "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1" "7k/6Q1/6K1/8/8/8/8/8 b - - 0 1"; do
    send "position fen $fen"
    send "go infinite"
    silent '^bestmove' 1000 || fail "go infinite sent bestmove before stop ($fen)"
    send stop
    expect '^bestmove 0000$' 5000 || fail "no bestmove 0000 after stop ($fen)"
done

# 9. A long search shows it is alive: no more than a second between two info lines (two with
# slack for a busy machine), by the engine's own clock.
drain
send "position startpos"
send "go infinite"
sleep 3.5
send stop
collected=""
while IFS= read -r -t 5 line <&4; do
    collected+="$line"$'\n'
    [[ $line =~ ^bestmove ]] && break
done
[[ $line =~ ^bestmove ]] || fail "no bestmove after stop"
finish
times=$(sed -n 's/^info .* time \([0-9]*\) nodes .*/\1/p' <<<"$collected")
gap=$(awk 'BEGIN { last = 0; worst = 0 } { if ($1 - last > worst) worst = $1 - last; last = $1 } END { print worst }' <<<"$times")
last=$(tail -n 1 <<<"$times")
echo "go infinite for 3.5 s: longest gap between info lines $gap ms, the last at ${last:-none} ms"
[ "$gap" -le 2000 ] || fail "$gap ms between two info lines"
# The search cut short by the stop ends with a line of its own.
[ "${last:-0}" -ge 3000 ] || fail "the last info line came at ${last:-no} ms of 3500"

# 10. quit behind waiting lines: the bestmove at once, then the waiting lines, then the end.
start
send "go infinite"
sleep 0.3
send_waiting_lines
send quit
expect '^bestmove' 5000 || fail "no bestmove after quit behind waiting lines"
expect "^info string unknown command 'xyzzy'$" 5000 || fail "the waiting lines did not run before quit"
if exits_within 5000; then
    [ $status -eq 0 ] || fail "exit status $status after quit behind waiting lines"
else
    fail "still running 5 s after quit behind waiting lines"
fi
exec 3>&- 4<&-

[ $failures -eq 0 ] && echo "uci timing passed"
[ $failures -eq 0 ]

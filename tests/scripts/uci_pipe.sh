# A UCI dialogue through pipes, for the scripts that drive varox2 (and varox-uci) as an
# analysis board does: start a program, send it lines, read its answers up to a pattern within
# a time limit, run a search to its bestmove, and check the form of its info lines. Sourced by
# those scripts (tests/scripts/varox2_*.sh); not a test of its own.
#
# The caller sets `scratch` (a folder of its own) and defines fail(); one program runs at a
# time. Every line the program writes is appended to $scratch/transcript.
# shellcheck shell=bash disable=SC2034,SC2154 # the functions set variables for the callers

# A program that has ended fails the checks that follow; writing to it must not end the script.
trap '' PIPE

# The time in ms into $now, without a subshell: a fork on a busy machine takes longer than
# what is measured.
clock_now() {
    local t=${EPOCHREALTIME/./}
    now=$((10#$t / 1000))
}

# uci_start PROGRAM: starts it on two fifos (fd 3 writes to it, fd 4 reads from it) and holds
# the "uci" handshake. When no "uciok" comes within 10 s the script fails and ends there.
uci_start() {
    rm -f "$scratch/in" "$scratch/out"
    mkfifo "$scratch/in" "$scratch/out"
    "$1" <"$scratch/in" >"$scratch/out" 2>>"$scratch/stderr" &
    engine_pid=$!
    exec 3>"$scratch/in" 4<"$scratch/out"
    uci_send uci
    if ! uci_until '^uciok$' 10000; then
        fail "$1: no uciok"
        uci_show_transcript
        exit 1
    fi
}

uci_send() {
    local text
    for text in "$@"; do
        printf '%s\n' "$text" >&3
        printf '> %s\n' "$text" >>"$scratch/transcript"
    done
}

# uci_until REGEX MS: reads lines into the array `got` (the last one also into `line`) until one
# matches REGEX; its arrival time (ms, as clock_now) goes to `seen`, the arrival time of each
# line to the array `arrived`. Status 1 when none came within MS milliseconds.
uci_until() {
    local deadline left wait_text
    got=()
    arrived=()
    clock_now
    deadline=$((now + $2))
    while :; do
        clock_now
        left=$((deadline - now))
        [ $left -gt 0 ] || return 1
        printf -v wait_text '%d.%03d' $((left / 1000)) $((left % 1000))
        IFS= read -r -t "$wait_text" line <&4 || return 1
        clock_now
        got+=("$line")
        arrived+=("$now")
        printf '%s\n' "$line" >>"$scratch/transcript"
        if [[ $line =~ $1 ]]; then
            seen=$now
            return 0
        fi
    done
}

# uci_go GO_LINE [MS]: sends the go and reads up to its bestmove (within MS, default 60 s).
# Sets `bestmove`, `ponder` (empty when none), `last_scored` (the last info line with a score
# for line 1, the one the bestmove stands on), `go_ms` (from the go to the bestmove) and
# leaves the search's lines in `got`. Status 1 when no bestmove came.
uci_go() {
    local sent i
    bestmove=""
    ponder=""
    last_scored=""
    clock_now
    sent=$now
    uci_send "$1"
    uci_until '^bestmove' "${2:-60000}" || return 1
    go_ms=$((seen - sent))
    read -r _ bestmove _ ponder <<<"$line"
    for ((i = ${#got[@]} - 1; i >= 0; --i)); do
        if [[ ${got[i]} =~ ^info\ .*\ score\  ]] && [[ ! ${got[i]} =~ \ multipv\ ([2-9]|[1-9][0-9]+)\  ]]; then
            last_scored=${got[i]}
            break
        fi
    done
    return 0
}

# uci_ready: "isready" answered within 60 s (a large table may be cleared first).
uci_ready() {
    uci_send isready
    uci_until '^readyok$' 60000
}

# uci_show_transcript: the end of the dialogue, after a failure.
uci_show_transcript() {
    echo "The last lines of the dialogue (> sent):"
    tail -n 30 "$scratch/transcript"
    [ -s "$scratch/stderr" ] && head -n 10 "$scratch/stderr"
}

# uci_quit: "quit", and the program's end.
uci_quit() {
    uci_send quit
    exec 3>&- 4<&-
    wait "$engine_pid"
}

# The legal moves of the position set last, as the program's "d" lists them, into `legal`.
uci_legal_moves() {
    uci_send d
    uci_until ' legal moves' 10000 || return 1
    legal=" ${line#*legal moves:} "
}

# The field after WORD in LINE, into `field`.
field_after() {
    local -a words
    read -r -a words <<<"$2"
    local i
    field=""
    for ((i = 0; i + 1 < ${#words[@]}; ++i)); do
        if [ "${words[i]}" = "$1" ]; then
            field=${words[i + 1]}
            return 0
        fi
    done
    return 1
}

# The variation of an info line (the words after "pv"), into the array `pv`.
pv_of() {
    local -a words
    read -r -a words <<<"$1"
    local i
    pv=()
    for ((i = 0; i < ${#words[@]}; ++i)); do
        if [ "${words[i]}" = pv ]; then
            pv=("${words[@]:i+1}")
            return 0
        fi
    done
    return 1
}

# A score of an info line as one number that orders them: centipawns, mates far above.
score_value() {
    local -a words
    read -r -a words <<<"$1"
    local i
    for ((i = 0; i + 2 < ${#words[@]}; ++i)); do
        if [ "${words[i]}" = score ]; then
            if [ "${words[i + 1]}" = cp ]; then
                score=${words[i + 2]}
            elif [ "${words[i + 2]}" -gt 0 ]; then
                score=$((100000 - words[i + 2]))
            else
                score=$((-100000 - words[i + 2]))
            fi
            return 0
        fi
    done
    return 1
}

# varox2's info lines, one form each. A scored line carries every field, in this order (wdl
# with UCI_ShowWDL only).
SCORED_LINE='^info depth [1-9][0-9]* seldepth [1-9][0-9]* multipv [1-9][0-9]* score (cp -?[0-9]+|mate -?[1-9][0-9]*)( wdl [0-9]+ [0-9]+ [0-9]+)?( lowerbound| upperbound)? time [0-9]+ nodes [1-9][0-9]* nps [0-9]+ hashfull [0-9]+ tbhits [0-9]+ pv( [a-h][1-8][a-h][1-8][nbrq]?)+$'
PROGRESS_LINE='^info depth [0-9]+ time [0-9]+ nodes [0-9]+ nps [0-9]+ tbhits [0-9]+$'
CURRMOVE_LINE='^info depth [1-9][0-9]* currmove [a-h][1-8][a-h][1-8][nbrq]? currmovenumber [1-9][0-9]*$'
# No legal move: the game is over, and the front end says so without a search.
GAME_OVER_LINE='^info depth 0 score (mate 0|cp 0)$'

# check_info_lines WHAT: every info line in `got` has one of varox2's forms; the first
# offender is told.
check_info_lines() {
    local l
    for l in "${got[@]}"; do
        [[ $l =~ ^info ]] || continue
        [[ $l =~ $SCORED_LINE || $l =~ $PROGRESS_LINE || $l =~ $CURRMOVE_LINE ||
            $l =~ $GAME_OVER_LINE || $l =~ ^info\ string\  ]] && continue
        fail "$1: an info line of no known form: $l"
        return 1
    done
}

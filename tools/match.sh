#!/usr/bin/env bash
# Real games: varox against an xboard engine (fairymax unless told otherwise) under xboard on a
# virtual display, at a real time control. Fails on an illegal move, a crash, a hang or a loss
# on time by either side; a plain loss is only counted. Ends with the games each side lost on
# time, by an illegal move and by a crash or disconnect, and the score of the games decided on
# the board. Not part of CI (it takes minutes and needs X packages).
#
# Usage: tools/match.sh [-n GAMES] [-t TIME_CONTROL] [-o PGN] [-p OPPONENT] [-b OPENINGS] [-u]
#                       [-e NAME=VALUE]... [ENGINE]
#   TIME_CONTROL  MOVES/MINUTES (40/1: 40 moves in 1 minute, repeating) or MINUTES+SECONDS
#                 (2+1: 2 minutes plus 1 second a move; 0:10+0.1: 10 seconds plus 0.1 s);
#                 default 40/1
#   OPPONENT      the xboard program and its arguments, e.g. "phalanx -l-"; default fairymax
#                 (a missing one is installed from Debian's package of the same name)
#   OPENINGS      a PGN file: game k starts from the end of game (k+1)/2, so each opening is
#                 played twice with the colours swapped; default the start position
#   -u            ENGINE speaks UCI: Debian's polyglot runs it, its own book off, Hash 16
#   -e NAME=VALUE with -u, a UCI option set before every game (repeatable), e.g.
#                 -e UCI_LimitStrength=true -e UCI_Elo=1800
#   ENGINE        the varox program to test; default build/varox
set -uo pipefail

games=4
control=40/1
pgn=""
opponent=fairymax
openings=""
uci=0
engine_options=()
while getopts "n:t:o:p:b:ue:" option; do
    case $option in
    n) games=$OPTARG ;;
    t) control=$OPTARG ;;
    o) pgn=$OPTARG ;;
    p) opponent=$OPTARG ;;
    b) openings=$(realpath "$OPTARG") ;;
    u) uci=1 ;;
    e) [[ $OPTARG == ?*=* ]] || { echo "match: -e wants NAME=VALUE, not $OPTARG" >&2; exit 2; }
       engine_options+=("$OPTARG") ;;
    *) sed -n '2,21p' "$0" >&2; exit 2 ;;
    esac
done
shift $((OPTIND - 1))
engine=$(realpath "${1:-build/varox}")
[ ${#engine_options[@]} -eq 0 ] || [ $uci -eq 1 ] || { echo "match: -e needs -u" >&2; exit 2; }
[ -x "$engine" ] || { echo "match: $engine is not an executable" >&2; exit 2; }
[ -z "$openings" ] || [ -r "$openings" ] || { echo "match: cannot read $openings" >&2; exit 2; }
# The opponent's program is the first word of its command; its package has the same name.
opponent_program=${opponent%% *}
opponent_name=$(basename "$opponent_program")

# xboard, its virtual display and the opponent come from Debian.
missing=()
command -v xboard >/dev/null || [ -x /usr/games/xboard ] || missing+=(xboard)
command -v Xvfb >/dev/null || missing+=(xvfb)
command -v "$opponent_program" >/dev/null || [ -x "/usr/games/$opponent_program" ] ||
    missing+=("$opponent_name")
[ $uci -eq 0 ] || command -v polyglot >/dev/null || [ -x /usr/games/polyglot ] || missing+=(polyglot)
if [ ${#missing[@]} -gt 0 ]; then
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo=sudo
    $sudo apt-get install -y "${missing[@]}" || { echo "match: cannot install ${missing[*]}" >&2; exit 2; }
fi
export PATH=$PATH:/usr/games

case $control in
*/*) clock=(-mps "${control%/*}" -tc "${control#*/}" -inc -1) ;;
*+*) clock=(-mps 0 -tc "${control%+*}" -inc "${control#*+}") ;;
*) echo "match: time control must be MOVES/MINUTES or MINUTES+SECONDS" >&2; exit 2 ;;
esac

work=$(mktemp -d "${TMPDIR:-/tmp}/varox-match.XXXXXX")
[ -n "$pgn" ] || pgn=$work/games.pgn
: >"$pgn"
debug=$work/xboard.debug

# xboard runs one program per side: for a UCI engine that program is polyglot with a settings
# file naming the engine, no book of either (rating games start from the given openings), no
# resigning on the engine's behalf, and a log of the whole dialogue.
player=$engine
if [ $uci -eq 1 ]; then
    cat >"$work/engine.ini" <<EOF
[PolyGlot]
EngineName = varox
EngineCommand = $engine
EngineDir = $(dirname "$engine")
Book = false
Resign = false
Log = true
LogFile = $work/polyglot.log
[Engine]
Hash = 16
OwnBook = false
EOF
    # Polyglot's settings file writes an option as NAME = VALUE.
    for setting in "${engine_options[@]}"; do
        echo "${setting%%=*} = ${setting#*=}" >>"$work/engine.ini"
    done
    player=$work/engine-polyglot
    printf '#!/bin/sh\nexec "%s" "%s"\n' "$(command -v polyglot)" "$work/engine.ini" >"$player"
    chmod +x "$player"
fi

opening_options=()
if [ -n "$openings" ]; then
    opening_options=(-loadGameFile "$openings" -loadGameIndex -2 -timeDelay 0)
fi

# The whole match may take at most twice its nominal time plus a margin; beyond that
# something hangs.
minutes=${control#*/}
minutes=${minutes%+*}
# A base time of MIN:SEC counts as a whole minute more.
case $minutes in *:*) minutes=$((${minutes%%:*} + 1)) ;; esac
limit=$((games * (2 * minutes * 60 * 2 + 120)))

echo "match: $games games of $(basename "$engine") against $opponent_name at $control; PGN $pgn"
timeout --kill-after=10 "$limit" xvfb-run -a xboard \
    -fcp "$player" -fd "$(dirname "$engine")" -fn varox \
    -scp "$opponent" -sd "$work" -sn "$opponent_name" \
    -matchGames "$games" "${clock[@]}" "${opening_options[@]}" \
    -saveGameFile "$pgn" -autoSaveGames false \
    -ponderNextMove false -showThinking false -autoCallFlag true \
    -popupExitMessage false -popupMoveErrors false \
    -testLegality true -debugMode true -nameOfDebugFile "$debug" \
    >"$work/xboard.out" 2>&1
status=$?

failed=0
if [ $status -eq 124 ] || [ $status -eq 137 ]; then
    echo "match: FAIL: no end after $limit s (a program hangs)"
    failed=1
fi
played=$(grep -c '^\[Result ' "$pgn")
if [ "$played" -ne "$games" ]; then
    echo "match: FAIL: $played of $games games in the PGN"
    failed=1
fi
# xboard writes the reason of every game end as the comment after the last move.
if grep -Ei '\{[^}]*(illegal|exited|crash|stall|time forfeit|on time|flag|disconnect|unexpected|error (writing|reading))[^}]*\}' "$pgn"; then
    echo "match: FAIL: illegal move, crash or loss on time (lines above)"
    failed=1
fi
if grep -Ei 'illegal move|exited unexpectedly|terminated' "$work/xboard.out"; then
    echo "match: FAIL: xboard reported a broken program (lines above)"
    failed=1
fi
# What polyglot saw of a UCI engine: a move it refused or an engine that went away.
if [ $uci -eq 1 ] && grep -Ei 'illegal|unknown (move|command)|engine.*(exit|died|terminat)|child exited with status [1-9]|terminated with signal|broken pipe' \
    "$work/polyglot.log" | grep -v 'info string' | head -n 5 | grep .; then
    echo "match: FAIL: polyglot reported a problem with the engine (lines above, log $work/polyglot.log)"
    failed=1
fi

# Score from varox's side: 1 a win, 1/2 a draw. Then each side's games lost by a fault, read
# from the comment that ends the game: a loss on time (xboard calls the flag), an illegal move
# (xboard's forfeit, or polyglot resigning for the engine), a program that ended or stopped
# answering. The side at fault is the loser, or the program the comment names as xboard's first
# (varox) or second; the score on the board leaves those games out. A UCI engine that ends
# under polyglot loses its game on time in xboard's record (polyglot ends with it): each such
# end the log shows turns one of varox's losses on time into a crash.
engine_ends=0
if [ $uci -eq 1 ] && [ -r "$work/polyglot.log" ]; then
    engine_ends=$(grep -cE 'child exited with status [1-9]|terminated with signal' "$work/polyglot.log")
fi
awk -v opponent="$opponent_name" -v engine_ends="$engine_ends" '
    function tag(line) { sub(/^\[[A-Za-z]+ "/, "", line); sub(/"\]$/, "", line); return line }
    function count_game(   kind, side) {
        if (result == "") return
        kind = ""
        if (last ~ /on time|flag fell|time forfeit/) kind = "time"
        else if (last ~ /[Ii]llegal|invalid move/) kind = "illegal"
        else if (last ~ /exited|[Cc]rash|[Ee]rror (writing|reading)|terminated|stall|disconnect|xboard exit/) kind = "crash"
        if (result == "1/2-1/2") all_draws++
        else if ((result == "1-0") == (white == "varox")) all_wins++
        else if (result == "1-0" || result == "0-1") all_losses++
        if (kind != "") {
            side = last ~ /first chess program/ ? "varox" : last ~ /second chess program/ ? opponent : \
                   result == "1-0" ? black : result == "0-1" ? white : "?"
            if (side != "varox" && side != opponent) side = "?"
            fault[side, kind]++
            faults++
        } else if (result == "1/2-1/2") draws++
        else if ((result == "1-0") == (white == "varox")) wins++
        else if (result == "1-0" || result == "0-1") losses++
        result = ""
    }
    /^\[Event / { count_game(); white = black = last = "" }
    /^\[White "/ { white = tag($0) }
    /^\[Black "/ { black = tag($0) }
    /^\[Result "/ { result = tag($0) }
    !/^\[/ {
        # The last comment of the game so far (comments do not span lines here).
        line = $0
        while (match(line, /\{[^}]*\}/)) { last = substr(line, RSTART, RLENGTH); line = substr(line, RSTART + RLENGTH) }
    }
    END {
        count_game()
        for (; engine_ends > 0; engine_ends--) {
            if (fault["varox", "time"] > 0) fault["varox", "time"]--
            else faults++
            fault["varox", "crash"]++
        }
        printf "match: varox +%d =%d -%d, score %.1f of %d\n", all_wins, all_draws, all_losses,
               all_wins + all_draws / 2, all_wins + all_draws + all_losses
        n = split("varox|" opponent (fault["?", "time"] + fault["?", "illegal"] + fault["?", "crash"] ? "|?" : ""), sides, "|")
        for (i = 1; i <= n; i++)
            printf "match: faults: %s lost %d on time, %d by an illegal move, %d by a crash or disconnect\n",
                   sides[i], fault[sides[i], "time"], fault[sides[i], "illegal"], fault[sides[i], "crash"]
        board = wins + draws + losses
        printf "match: on the board: %d of %d games, varox +%d =%d -%d, %.1f of %d (%.2f %%)\n", board,
               board + faults, wins, draws, losses, wins + draws / 2, board,
               board ? 100 * (wins + draws / 2) / board : 0
    }' "$pgn"
grep -o '{[^}]*}[^{]*\(1-0\|0-1\|1/2-1/2\|\*\)$' "$pgn" | sed 's/^/match:   /'
[ $failed -eq 0 ] && rm -f "$debug"
exit $failed

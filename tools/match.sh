#!/usr/bin/env bash
# Real games: varox against fairymax under xboard on a virtual display, at a real time
# control. Fails on an illegal move, a crash, a hang or a loss on time by either side; a
# plain loss is only counted. Not part of CI (it takes minutes and needs X packages).
#
# Usage: tools/match.sh [-n GAMES] [-t TIME_CONTROL] [-o PGN] [ENGINE]
#   TIME_CONTROL  MOVES/MINUTES (40/1: 40 moves in 1 minute, repeating) or MINUTES+SECONDS
#                 (2+1: 2 minutes plus 1 second a move; 0:10+0.1: 10 seconds plus 0.1 s);
#                 default 40/1
#   ENGINE        the varox program to test; default build/varox
set -uo pipefail

games=4
control=40/1
pgn=""
while getopts "n:t:o:" option; do
    case $option in
    n) games=$OPTARG ;;
    t) control=$OPTARG ;;
    o) pgn=$OPTARG ;;
    *) sed -n '2,10p' "$0" >&2; exit 2 ;;
    esac
done
shift $((OPTIND - 1))
engine=$(realpath "${1:-build/varox}")
[ -x "$engine" ] || { echo "match: $engine is not an executable" >&2; exit 2; }

# xboard, its virtual display and the opponent come from Debian.
missing=()
command -v xboard >/dev/null || [ -x /usr/games/xboard ] || missing+=(xboard)
command -v Xvfb >/dev/null || missing+=(xvfb)
command -v fairymax >/dev/null || [ -x /usr/games/fairymax ] || missing+=(fairymax)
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

# The whole match may take at most twice its nominal time plus a margin; beyond that
# something hangs.
minutes=${control#*/}
minutes=${minutes%+*}
# A base time of MIN:SEC counts as a whole minute more.
case $minutes in *:*) minutes=$((${minutes%%:*} + 1)) ;; esac
limit=$((games * (2 * minutes * 60 * 2 + 120)))

echo "match: $games games of $(basename "$engine") against fairymax at $control; PGN $pgn"
timeout --kill-after=10 "$limit" xvfb-run -a xboard \
    -fcp "$engine" -fd "$(dirname "$engine")" -fn varox \
    -scp fairymax -sd "$work" -sn fairymax \
    -matchGames "$games" "${clock[@]}" \
    -saveGameFile "$pgn" -autoSaveGames false \
    -ponderNextMove false -showThinking false \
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
if grep -Ei '\{[^}]*(illegal|exited|crash|stall|time forfeit|on time|flag|disconnect|unexpected)[^}]*\}' "$pgn"; then
    echo "match: FAIL: illegal move, crash or loss on time (lines above)"
    failed=1
fi
if grep -Ei 'illegal move|exited unexpectedly|terminated' "$work/xboard.out"; then
    echo "match: FAIL: xboard reported a broken program (lines above)"
    failed=1
fi

# Score from varox's side: 1 a win, 1/2 a draw.
awk -v pgn="$pgn" '
    /^\[White / { white = $2 }
    /^\[Result / {
        r = $2; gsub(/[]"]/, "", r); gsub(/[]"]/, "", white)
        if (r == "1/2-1/2") draws++
        else if ((r == "1-0" && white == "varox") || (r == "0-1" && white != "varox")) wins++
        else if (r == "1-0" || r == "0-1") losses++
    }
    END { printf "match: varox +%d =%d -%d, score %.1f of %d\n", wins, draws, losses,
                 wins + draws / 2, wins + draws + losses }' "$pgn"
grep -o '{[^}]*}[^{]*\(1-0\|0-1\|1/2-1/2\|\*\)$' "$pgn" | sed 's/^/match:   /'
[ $failed -eq 0 ] && rm -f "$debug"
exit $failed

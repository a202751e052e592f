#!/usr/bin/env bash
# Real games of varox-uci through a real UCI client: Debian's polyglot runs it as an xboard
# engine, and tools/match.sh plays it against fairymax under xboard on a virtual display, with
# the same failures (an illegal move, a crash, a hang or a loss on time). Not part of CI.
#
# Usage: tools/uci_match.sh [-n GAMES] [-t TIME_CONTROL] [-o PGN] [ENGINE]
#   the options as for tools/match.sh; ENGINE is the UCI program, default build/varox-uci
set -uo pipefail

options=()
while getopts "n:t:o:" option; do
    case $option in
    n | t | o) options+=("-$option" "$OPTARG") ;;
    *) sed -n '2,7p' "$0" >&2; exit 2 ;;
    esac
done
shift $((OPTIND - 1))
engine=$(realpath "${1:-build/varox-uci}")
[ -x "$engine" ] || { echo "uci_match: $engine is not an executable" >&2; exit 2; }

export PATH=$PATH:/usr/games
if ! command -v polyglot >/dev/null; then
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo=sudo
    $sudo apt-get install -y polyglot || { echo "uci_match: cannot install polyglot" >&2; exit 2; }
fi

# polyglot reads its settings from a file: the engine, no book of its own (varox-uci has one),
# no resigning on its behalf (a UCI engine never resigns), and a log of the whole dialogue.
work=$(mktemp -d "${TMPDIR:-/tmp}/varox-uci-match.XXXXXX")
cat >"$work/varox-uci.ini" <<EOF
[PolyGlot]
EngineName = varox-uci
EngineCommand = $engine
EngineDir = $(dirname "$engine")
Book = false
Resign = false
Log = true
LogFile = $work/polyglot.log
[Engine]
Hash = 16
OwnBook = true
EOF
# match.sh runs one program: this one starts polyglot with the settings above.
cat >"$work/varox-uci-polyglot" <<EOF
#!/bin/sh
exec "$(command -v polyglot)" "$work/varox-uci.ini"
EOF
chmod +x "$work/varox-uci-polyglot"

bash "$(dirname "$0")/match.sh" "${options[@]}" "$work/varox-uci-polyglot"
status=$?
# What polyglot saw of the engine: a move it refused or an engine that went away.
if grep -Ei 'illegal|unknown (move|command)|engine.*(exit|died|terminat)|broken pipe' \
    "$work/polyglot.log" | grep -v 'info string' | head -n 5 | grep .; then
    echo "uci_match: FAIL: polyglot reported a problem with the engine (lines above, log $work/polyglot.log)"
    status=1
fi
echo "uci_match: polyglot log $work/polyglot.log"
exit $status

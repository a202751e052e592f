#!/usr/bin/env bash
# Strength tests of UCI builds: an SPRT between two builds, or a gauntlet of one build against
# Debian's engines. Games start from the 8-move openings in random order, each played with
# both colours, engines' own books off, 16 MB tables. Not part of CI: it needs fastchess and
# takes from minutes to hours; run it on an otherwise idle machine.
#
# Usage: tools/strength.sh [-o DIR] [-n GAMES] sprt NEW OLD [TC]
#        tools/strength.sh [-o DIR] gauntlet ENGINE [TC] [GAMES]
#        tools/strength.sh faults PGN PLAYER
#   sprt      NEW against OLD until the SPRT decides: elo0=0 elo1=10 (normalized Elo),
#             alpha=beta=0.05, pentanomial statistics; -n stops it undecided after GAMES games
#             (default 40000). Ends with fastchess's result lines, for the commit message.
#   gauntlet  GAMES (default 100, even) against each of stockfish at UCI_Elo 1500 and 2000,
#             toga2 and glaurung through fastchess, then fairymax, phalanx and hoichess under
#             xboard through tools/match.sh (ENGINE run by polyglot); score, Elo and its error
#             for each.
#   faults    the games of a fastchess PGN lost on time, by an illegal move or by a crash,
#             for each player, and the score of PLAYER in the games decided on the board
#   TC        fastchess's form: SECONDS+INCREMENT or MOVES/SECONDS; default 8+0.08
#   -o DIR    where the PGNs and logs go; default a new folder under /tmp
# Each match reports the games each side lost on time, by an illegal move and by a crash or
# disconnect; a match with any such game gets no Elo (nor SPRT result), only the score of the
# games decided on the board.
# Environment: FASTCHESS, the fastchess program (else `fastchess` on the PATH, else the place
# where ../shared/tools/build-fastchess.sh puts it); OPENINGS, a PGN file of openings (default
# ../shared/books/8moves_v3.pgn beside the source tree).
set -uo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
usage() { sed -n '7,26p' "$0" >&2; exit 2; }
fail() { echo "strength: $*" >&2; exit 2; }

# Reads a fastchess PGN: for each player the games it lost on time, by an illegal move, and by
# a crash or a disconnect (fastchess's Termination tags "time forfeit", "illegal move" and
# "abandoned"; the side at fault is the one that lost), then the games decided on the board,
# scored from the side of the player $2. Prints them; status 1 when a game was lost by a fault.
# fastchess's own figures (Elo, LLR) count every game, the faulty ones too.
fault_report() {
    [ -r "$1" ] || { echo "strength: no games in $1"; return 1; }
    tr -d '\r' <"$1" | awk -v player="$2" '
        function tag(line) { sub(/^\[[A-Za-z]+ "/, "", line); sub(/"\]$/, "", line); return line }
        function count_game(   loser, kind) {
            if (result == "") return
            if (!(white in seen)) { seen[white]; order[n++] = white }
            if (!(black in seen)) { seen[black]; order[n++] = black }
            kind = termination == "time forfeit" ? "time" : termination == "illegal move" ? "illegal" : termination == "abandoned" ? "crash" : ""
            if (kind != "" && (result == "1-0" || result == "0-1")) {
                loser = result == "1-0" ? black : white
                fault[loser, kind]++
                faults++
            } else if (result == "1/2-1/2") {
                draws++
            } else if (result == "1-0" || result == "0-1") {
                if ((result == "1-0") == (white == player)) wins++; else losses++
            }
            result = ""
        }
        /^\[Event / { count_game(); white = black = termination = "" }
        /^\[White "/ { white = tag($0) }
        /^\[Black "/ { black = tag($0) }
        /^\[Result "/ { result = tag($0) }
        /^\[Termination "/ { termination = tag($0) }
        END {
            count_game()
            for (i = 0; i < n; i++)
                printf "faults: %s lost %d on time, %d by an illegal move, %d by a crash or disconnect\n",
                       order[i], fault[order[i], "time"], fault[order[i], "illegal"], fault[order[i], "crash"]
            board = wins + draws + losses
            printf "on the board: %d of %d games, %s +%d =%d -%d, %.1f of %d (%.2f %%)\n", board,
                   board + faults, player, wins, draws, losses, wins + draws / 2, board,
                   board ? 100 * (wins + draws / 2) / board : 0
            exit faults > 0
        }'
}

out=""
max_games=40000
while getopts "o:n:" option; do
    case $option in
    o) out=$OPTARG ;;
    n) max_games=$OPTARG ;;
    *) usage ;;
    esac
done
shift $((OPTIND - 1))
[ $# -ge 1 ] || usage
[[ $max_games =~ ^[0-9]+$ ]] && [ "$max_games" -ge 2 ] || fail "-n takes a number of games, at least 2"
mode=$1
shift

if [ "$mode" = faults ]; then
    [ $# -eq 2 ] || usage
    fault_report "$1" "$2"
    exit
fi

export PATH=$PATH:/usr/games

fastchess=${FASTCHESS:-}
if [ -z "$fastchess" ]; then
    fastchess=$(command -v fastchess || true)
    cached=${FASTCHESS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/fastchess}/fastchess
    [ -n "$fastchess" ] || [ ! -x "$cached" ] || fastchess=$cached
fi
if [ -z "$fastchess" ] || [ ! -x "$fastchess" ]; then
    fail "fastchess not found${FASTCHESS:+ at $FASTCHESS}. Build it once (a few minutes) and name it:
    export FASTCHESS=\$(bash $(realpath -m "$root/../shared/tools/build-fastchess.sh"))"
fi

openings=${OPENINGS:-$root/../shared/books/8moves_v3.pgn}
[ -r "$openings" ] || fail "cannot read the openings $openings (set OPENINGS to a PGN file)"
openings=$(realpath "$openings")

# Makes the folder of the PGNs and logs, once the arguments are known to be good.
make_out() {
    [ -n "$out" ] || out=$(mktemp -d "${TMPDIR:-/tmp}/varox-strength.XXXXXX")
    mkdir -p "$out" || fail "cannot make $out"
    out=$(realpath "$out")
}

# Takes a UCI program's path; prints its absolute path, or fails.
engine_path() {
    local path
    path=$(realpath "$1" 2>/dev/null) && [ -x "$path" ] || fail "$1 is not an executable"
    echo "$path"
}

# Checks the time control: SECONDS+INCREMENT, MOVES/SECONDS or MOVES/SECONDS+INCREMENT.
check_control() {
    [[ $1 =~ ^([0-9]+/)?[0-9]+(\.[0-9]+)?(\+[0-9]+(\.[0-9]+)?)?$ ]] ||
        fail "time control $1: use SECONDS+INCREMENT (8+0.08) or MOVES/SECONDS (40/60)"
}

# Runs fastchess in $out (its resumable state, config.json, lands there too) with the given
# arguments, its whole output in the log $1. fastchess writes a result block after every pair
# of games (so that the log's last one is current whenever the run stops); the terminal shows
# one line of every tenth, the first warning of each kind (without the position and search
# lines that follow it in the log), and whatever else fastchess says.
# Ctrl-C stops fastchess: the readers of its output ignore the signal so that they keep the
# log to its end, and this script goes on to print the last result (see the trap below).
run_fastchess() {
    local log=$1
    shift
    (cd "$out" && exec "$fastchess" "$@" -ratinginterval 1) 2>&1 |
        (trap '' INT; tee "$log" | awk '
            /^Warning/ {
                kind = $0
                sub(/ - .*/, "", kind)
                if (!seen[kind]++) { print; fflush() }
                next
            }
            /^(Info|Position|Moves); / { next }
            # A game lost by a fault: from then on the progress lines show no Elo.
            /^Finished game .*(loses on time|makes an illegal move|disconnects|connection stalls)/ {
                faults++
                next
            }
            /^Elo: / { elo = $0; next }
            /^Games: / {
                games = $2 + 0
                progress = $0 ", " (faults ? faults " lost by a fault, no Elo" : elo)
                next
            }
            /^LLR: / { progress = progress ", " $0; next }
            /^--------------------+$/ {
                if (progress != "" && games % 20 == 0) { print progress; fflush() }
                progress = ""
                next
            }
            /^(Started|Finished) game |^Results of |^LOS: |^Ptnml/ { next }
            { print; fflush() }')
}

# Prints the last result block of a fastchess log (the lines between the last two rules) and
# the line saying how it ended.
last_block() {
    awk '/^--------------------+$/ {
             if (inside) { last = block; inside = 0 } else { block = ""; inside = 1 }
             next
         }
         inside { block = block $0 "\n" }
         /^SPRT .* completed/ { end = $0 }
         END { printf "%s", last; if (end != "") print end }' "$1"
}

# Ctrl-C ends what runs (fastchess ends its games and prints its results); the script then
# starts nothing new but prints what was played.
interrupted=0
trap 'interrupted=1; echo "strength: interrupted" >&2' INT

# Common settings of every fastchess run: openings in random order, each opening played twice
# with the colours swapped, a record of every game.
common=(-openings "file=$openings" format=pgn order=random -games 2 -repeat
    -recover)

case $mode in
sprt)
    [ $# -ge 2 ] && [ $# -le 3 ] || usage
    new=$(engine_path "$1") || exit 2
    old=$(engine_path "$2") || exit 2
    control=${3:-8+0.08}
    check_control "$control"
    new_name=$(basename "$new")
    old_name=$(basename "$old")
    # Two builds of one program have one file name: fastchess needs two.
    if [ "$new_name" = "$old_name" ]; then
        new_name=$new_name-new
        old_name=$old_name-old
    fi
    make_out
    echo "strength: SPRT $new_name ($new) against $old_name ($old) at $control; games in $out"
    run_fastchess "$out/sprt.log" \
        -engine "cmd=$new" "name=$new_name" -engine "cmd=$old" "name=$old_name" \
        -each proto=uci "tc=$control" option.Hash=16 option.OwnBook=false \
        "${common[@]}" -rounds $(((max_games + 1) / 2)) -concurrency 2 \
        -sprt elo0=0 elo1=10 alpha=0.05 beta=0.05 model=normalized \
        -pgnout "file=$out/sprt.pgn"
    echo
    echo "strength: result ($out/sprt.log):"
    if fault_report "$out/sprt.pgn" "$new_name" >"$out/faults.txt"; then
        echo "strength: no game lost on time, by an illegal move or by a crash"
        last_block "$out/sprt.log"
    else
        cat "$out/faults.txt"
        echo "strength: no Elo and no SPRT result: games were lost by a fault (above), and"
        echo "  fastchess counted them; the score is that of the games decided on the board"
    fi
    if grep -q '^Tournament was interrupted' "$out/sprt.log"; then
        echo "strength: stopped before a decision; to go on: (cd $out && $fastchess -config file=config.json)"
    fi
    ;;

gauntlet)
    [ $# -ge 1 ] && [ $# -le 3 ] || usage
    engine=$(engine_path "$1") || exit 2
    control=${2:-8+0.08}
    games=${3:-100}
    check_control "$control"
    [[ $games =~ ^[0-9]+$ ]] && [ "$games" -ge 2 ] && [ $((games % 2)) -eq 0 ] ||
        fail "GAMES must be an even number, at least 2"
    name=$(basename "$engine")
    make_out

    missing=()
    for program in stockfish toga2 glaurung fairymax phalanx hoichess polyglot xboard; do
        command -v "$program" >/dev/null || missing+=("$program")
    done
    command -v Xvfb >/dev/null || missing+=(xvfb)
    if [ ${#missing[@]} -gt 0 ]; then
        sudo=""
        [ "$(id -u)" -ne 0 ] && sudo=sudo
        $sudo apt-get install -y "${missing[@]}" || fail "cannot install ${missing[*]}"
    fi

    echo "strength: gauntlet of $name ($engine), $games games an opponent at $control; games in $out"
    summary=()
    # Takes an opponent, a "Games: N, ..., Points: P (R %)" line and an "Elo: ..." line; adds
    # the opponent's line to the summary.
    add_summary() {
        local played=${2#Games: } points=${2##*Points: }
        played=${played%%,*}
        summary+=("$(printf '%-16s %-22s %s' "$1" "${points%% *}/$played ${points#* }" "${3:-Elo: none}")")
    }

    # Takes an opponent and its fault report; adds the line of a match with faults: the score on
    # the board, no Elo, the faults of each side.
    add_fault_summary() {
        local board faults
        board=$(sed -n 's/^on the board: \([0-9]*\) of [0-9]* games, .* \([0-9.]*\) of [0-9]* (\(.*\))$/\2\/\1 (\3)/p' "$2")
        faults=$(sed -n 's/^faults: \(.*\) lost \([0-9]*\) on time, \([0-9]*\) by an illegal move, \([0-9]*\) by a crash or disconnect$/\1 \2+\3+\4/p' "$2" |
            paste -sd';' - | sed 's/;/; /g')
        summary+=("$(printf '%-16s %-22s %s' "$1" "$board" "Elo: none, faults (time+illegal+crash): $faults")")
    }

    # UCI opponents, one match each, so that each result is varox's against that one engine.
    # stockfish plays below its full strength at a given Elo (1350 at the least); the others
    # use one thread and no book, like the engine under test.
    uci_opponents=(
        "stockfish-1500|cmd=stockfish|option.UCI_LimitStrength=true|option.UCI_Elo=1500|option.Threads=1"
        "stockfish-2000|cmd=stockfish|option.UCI_LimitStrength=true|option.UCI_Elo=2000|option.Threads=1"
        "toga2|cmd=toga2|option.OwnBook=false"
        "glaurung|cmd=glaurung|option.OwnBook=false|option.Threads=1"
    )
    for entry in "${uci_opponents[@]}"; do
        IFS='|' read -r -a fields <<<"$entry"
        opponent=${fields[0]}
        echo
        echo "strength: $name against $opponent"
        run_fastchess "$out/$opponent.log" \
            -engine "cmd=$engine" "name=$name" option.OwnBook=false \
            -engine "name=$opponent" "${fields[@]:1}" \
            -each proto=uci "tc=$control" option.Hash=16 \
            "${common[@]}" -rounds $((games / 2)) -concurrency 2 \
            -pgnout "file=$out/$opponent.pgn"
        if fault_report "$out/$opponent.pgn" "$name" >"$out/$opponent.faults"; then
            last_block "$out/$opponent.log" | grep -E '^(Results of|Elo:|Games:)'
            add_summary "$opponent" "$(grep '^Games: ' "$out/$opponent.log" | tail -n 1)" \
                "$(grep -o '^Elo: [^,]*' "$out/$opponent.log" | tail -n 1)"
        else
            cat "$out/$opponent.faults"
            add_fault_summary "$opponent" "$out/$opponent.faults"
        fi
        [ $interrupted -eq 0 ] || break
    done

    # xboard opponents: tools/match.sh plays them under xboard, the engine through polyglot
    # (which passes whole seconds of increment only), from a random sample of the openings,
    # each played twice.
    records=$(grep -c '^\[Event ' "$openings")
    sample=$out/openings-sample.pgn
    tr -d '\r' <"$openings" |
        awk '/^\[Event / && game != "" { print game; game = "" } { game = game $0 "\001" }
             END { if (game != "") print game }' |
        shuf -n $((games / 2 < records ? games / 2 : records)) |
        tr '\001' '\n' |
        # A result after the moves would end the game there: the openings end open.
        sed -E 's/^\[Result ".*"\]$/[Result "*"]/; s/ (1-0|0-1|1\/2-1\/2)$/ */' >"$sample"
    # match.sh's clock: MINUTES:SECONDS, with the increment or the moves as given.
    seconds=${control#*/}
    seconds=${seconds%+*}
    seconds=$(awk -v s="$seconds" 'BEGIN { s = int(s + 0.999); printf "%d:%02d", s / 60, s % 60 }')
    case $control in
    */*) xboard_control=${control%%/*}/$seconds ;;
    *+*) xboard_control=$seconds+${control#*+} ;;
    *) xboard_control=$seconds+0 ;;
    esac
    for opponent in fairymax "phalanx -l- -b-" hoichess; do
        [ $interrupted -eq 0 ] || break
        opponent_name=${opponent%% *}
        echo
        echo "strength: $name against $opponent_name"
        bash "$root/tools/match.sh" -u -n "$games" -t "$xboard_control" -p "$opponent" \
            -b "$sample" -o "$out/$opponent_name.pgn" "$engine" >"$out/$opponent_name.log" 2>&1
        status=$?
        grep -E 'FAIL' "$out/$opponent_name.log"
        # A game lost by a fault: no Elo, the faults and the score on the board instead.
        if grep -Eq '^match: faults: .* lost ([1-9]|[0-9]+ .*[1-9])' "$out/$opponent_name.log"; then
            sed -n 's/^match: \(faults: \|on the board: \)/\1/p' "$out/$opponent_name.log" | tee "$out/$opponent_name.faults"
            add_fault_summary "$opponent_name" "$out/$opponent_name.faults"
            continue
        fi
        result=$(grep -Eo '^match: varox \+[0-9]+ =[0-9]+ -[0-9]+' "$out/$opponent_name.log" | grep -Eo '\+.*' | tail -n 1)
        [ -n "$result" ] || { summary+=("$opponent_name: no result, see $out/$opponent_name.log"); continue; }
        # Score and Elo from wins, draws and losses, the error the 95% interval of the mean
        # game score taken to Elo.
        line=$(echo "$result" | tr -d '+=-' | awk -v status=$status '{
            w = $1; d = $2; l = $3; n = w + d + l; s = (w + d / 2) / n
            v = (w * (1 - s) ^ 2 + d * (0.5 - s) ^ 2 + l * s ^ 2) / n
            m = 1.959964 * sqrt(v / n)
            points = sprintf("%.1f (%.2f %%)", w + d / 2, 100 * s)
            if (s <= 0 || s >= 1) elo = sprintf("Elo: %s", s <= 0 ? "-inf" : "inf")
            else {
                lo = s - m < 0.0001 ? 0.0001 : s - m; hi = s + m > 0.9999 ? 0.9999 : s + m
                elo = sprintf("Elo: %.2f +/- %.2f", e(s), (e(hi) - e(lo)) / 2)
            }
            printf "Games: %d, Wins: %d, Losses: %d, Draws: %d, Points: %s\n%s%s\n", n, w, l, d, points, elo,
                   status ? " (the match reported a failure)" : ""
        }
        function e(p) { return -400 * log(1 / p - 1) / log(10) }')
        echo "$line"
        add_summary "$opponent_name" "$(echo "$line" | head -n 1)" "$(echo "$line" | tail -n 1)"
    done

    echo
    echo "strength: summary for $name at $control, $games games an opponent (points, Elo from its side):"
    printf '  %s\n' "${summary[@]}"
    ;;

*) usage ;;
esac

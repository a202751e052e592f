#!/usr/bin/env bash
# Makes a network for varox 2 from `varox2 datagen` files, with the trainer's settings that
# made the committed one: joins the files in the order given, drops a line that a stopped run
# cut short, packs the positions and trains. Not part of CI: on ten million positions it takes
# 15 to 20 minutes of both cores.
#
# Usage: tools/make_network.sh [-e EPOCHS] [-l LAMBDA] [-s SEED] [-w WIDTH] [-b BUCKETS]
#                               OUT DATA...
#   OUT       the network file to write; the trainer's log of the loss of each epoch goes
#             beside it as OUT.log, its output as OUT.out
#   DATA      datagen's text files ("FEN | score | result" a line)
#   -e -l -s  the epochs (default 30), the game result's weight in the target (default 0.1)
#             and the trainer's seed (default 1)
#   -w -b     the hidden width (default 256) and the output buckets (default 8); the network in
#             the tree has one output: -b 1
# Environment: TRAIN, the trainer (default build/varox-train beside this script's tree).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
usage() { sed -n '7,16p' "$0" >&2; exit 2; }
epochs=30 lambda=0.1 seed=1 width=256 buckets=8
while getopts "e:l:s:w:b:" option; do
    case $option in
    e) epochs=$OPTARG ;;
    l) lambda=$OPTARG ;;
    s) seed=$OPTARG ;;
    w) width=$OPTARG ;;
    b) buckets=$OPTARG ;;
    *) usage ;;
    esac
done
shift $((OPTIND - 1))
[ $# -ge 2 ] || usage
out=$1
shift
train=${TRAIN:-$root/build/varox-train}
[ -x "$train" ] || { echo "make_network: no trainer at $train (build it first)" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/varox-network.XXXXXX")
trap 'rm -rf "$work"' EXIT
# A line cut short lacks a field or the result's last digit; the trainer would refuse the whole
# file.
awk -F' [|] ' 'NF == 3 && $3 ~ /^(1\.0|0\.5|0\.0)$/' "$@" > "$work/data.txt"
echo "make_network: $(wc -l < "$work/data.txt") positions from $# files"
"$train" convert "$work/data.txt" "$work/data.bin"
rm "$work/data.txt"
"$train" --hidden "$width" --buckets "$buckets" --epochs "$epochs" --batch 4096 --lr 0.003 \
    --lr-end 0.00005 --lambda "$lambda" --sigmoid-scale 160 --validation 0.02 --seed "$seed" \
    --out "$out" --log "$out.log" "$work/data.bin" | tee "$out.out"

#!/usr/bin/env bash
# CI: every bench signature pinned in tests/bench_signatures.txt must be the one the commit
# history states last for its edition ("Bench: N" for 1.2, "Bench 1.1: N", "Bench 1.0: N"),
# and a commit that changed a pinned signature must state the new one and must not call
# itself "No functional change". Needs the full history (a plain git clone has it).
set -euo pipefail
cd "$(dirname "$0")/.."
file=tests/bench_signatures.txt
failures=0

# The pinned signatures of a revision, one "edition signature" line each.
pinned() { git show "$1:$file" 2>/dev/null | grep -v -e '^#' -e '^[[:space:]]*$' || true; }
# The message line that states `signature` for `edition`.
stated_line() { [ "$1" = 1.2 ] && echo "Bench: $2" || echo "Bench $1: $2"; }
# The signature a message states for an edition (the last such line), or nothing.
stated_value() {
    local pattern='^Bench '"${2//./\\.}"': ([0-9]+)$'
    [ "$2" = 1.2 ] && pattern='^Bench( 1\.2)?: ([0-9]+)$'
    git log -1 --format=%B "$1" | sed -n -E "s/$pattern/\\${3}/p" | tail -n 1
}

# 1. The latest statement of each edition in the history equals its pinned value.
while read -r edition signature; do
    [ -n "$edition" ] || continue
    found=""
    group=1
    [ "$edition" = 1.2 ] && group=2
    for commit in $(git rev-list --topo-order HEAD); do
        found=$(stated_value "$commit" "$edition" "$group")
        [ -n "$found" ] && break
    done
    if [ -z "$found" ]; then
        echo "FAIL: no commit states a bench signature for edition $edition ($(stated_line "$edition" "$signature"))"
        failures=$((failures + 1))
    elif [ "$found" != "$signature" ]; then
        echo "FAIL: edition $edition is pinned at $signature, but the latest commit to state it says $found"
        failures=$((failures + 1))
    fi
done < <(pinned HEAD)

# 2. Every commit that changed a pinned signature states the new value and no
#    "No functional change".
for commit in $(git rev-list --topo-order --no-merges HEAD -- "$file"); do
    before=$(pinned "$commit^" 2>/dev/null)
    while read -r edition signature; do
        [ -n "$edition" ] || continue
        old=$(echo "$before" | awk -v e="$edition" '$1 == e { print $2 }')
        [ -n "$old" ] && [ "$old" != "$signature" ] || continue
        message=$(git log -1 --format=%B "$commit")
        short=$(git log -1 --format='%h %s' "$commit")
        if ! echo "$message" | grep -qx "$(stated_line "$edition" "$signature")" &&
            ! { [ "$edition" = 1.2 ] && echo "$message" | grep -qx "Bench 1.2: $signature"; }; then
            echo "FAIL: $short changes the edition $edition signature $old -> $signature without '$(stated_line "$edition" "$signature")'"
            failures=$((failures + 1))
        fi
        if echo "$message" | grep -qi 'no functional change'; then
            echo "FAIL: $short changes the edition $edition signature but says 'No functional change'"
            failures=$((failures + 1))
        fi
    done < <(pinned "$commit")
done

[ "$failures" -eq 0 ] && echo "bench signatures: each pinned value is the one the history states"
exit $((failures > 0))

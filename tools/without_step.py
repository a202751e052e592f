#!/usr/bin/env python3
"""Builds varox2 with one step of its search taken out, to measure what the step is worth:
tools/strength.sh sprt build/varox2 OUT plays the whole search against the build without it.

Usage: tools/without_step.py STEP [OUT]
       tools/without_step.py --list

The source files of this tree (as they stand, committed or not) are copied to a scratch
folder, the step is taken out there by the edits below, and varox2 is built (Release) and
copied to OUT (default /tmp/varox2-without-STEP). The tree itself is not touched. Each edit
names the exact text it replaces: when the search's code has changed so that the text is no
longer there exactly once, the script says which and stops, and the edit needs updating.
"""
import os
import shutil
import subprocess
import sys
import tempfile

SEARCH = "searcher2/search.cpp"

# Step -> (what it is, [(text, replacement), ...]) in searcher2/search.cpp.
STEPS = {
    "pvs": ("principal-variation search: every move of a PV node with the full window", [
        ("if (depth >= 2 && move_count > 1 + PV && (quiet || s->score < 0))",
         "if (!PV && depth >= 2 && move_count > 1 && (quiet || s->score < 0))"),
        ("} else if (!PV || move_count > 1) {", "} else if (!PV) {"),
        ("if (PV && (move_count == 1 || (value > alpha && value < beta)))", "if (PV)"),
        ("        if (i == 0) {\n            value = -search<true>",
         "        if (true) {\n            value = -search<true>"),
    ]),
    "asp": ("aspiration windows", [
        ("constexpr int ASPIRATION_DEPTH = 4;", "constexpr int ASPIRATION_DEPTH = 1000;"),
    ]),
    "null": ("null-move pruning", [
        ("if (!PV && !checked && ss[-1].move && depth >= NULL_MIN_DEPTH",
         "if (false && !PV && !checked && ss[-1].move && depth >= NULL_MIN_DEPTH"),
    ]),
    "rfp": ("reverse futility pruning", [
        ("if (!PV && !checked && depth <= RFP_DEPTH",
         "if (false && !PV && !checked && depth <= RFP_DEPTH"),
    ]),
    "lmr": ("late-move reductions, inside the tree and at the root", [
        ("if (depth >= 2 && move_count > 1 + PV && (quiet || s->score < 0))", "if (false)"),
        ("if (depth >= 3 && i >= 3 && move_is_quiet(m) && !gives)", "if (false)"),
    ]),
    "futility-lmp": ("futility pruning and move-count pruning", [
        ("if (move_count >= (LMP_BASE + depth * depth) / (2 - improving))", "if (false)"),
        ("if (!checked && lmr_depth < FUTILITY_DEPTH &&",
         "if (false && lmr_depth < FUTILITY_DEPTH &&"),
    ]),
    "check-ext": ("check extension", [
        ("depth - 1 + (gives && ply < 2 * w.root_depth)", "depth - 1"),
        ("const int  new_depth = depth - 1 + gives;", "const int  new_depth = depth - 1;"),
    ]),
    "see": ("SEE: losing captures after the quiet moves, and left out of quiescence", [
        ("Picker picker(w, ss, first, end, true);", "Picker picker(w, ss, first, end, false);"),
        ("            if (!see_ge(m, 0))\n                continue;\n", ""),
    ]),
    "see-prune": ("SEE pruning of quiet moves and captures at shallow depth", [
        ("                if (!see_ge(m, -SEE_QUIET_MARGIN * lmr_depth * lmr_depth))\n"
         "                    continue;\n", ""),
        ("} else if (!see_ge(m, -SEE_CAPTURE_MARGIN * depth)) {", "} else if (false) {"),
    ]),
    "hist-prune": ("history pruning of quiet moves whose continuation history is poor", [
        ("if (lmr_depth < HISTORY_PRUNE_DEPTH &&", "if (false && lmr_depth < HISTORY_PRUNE_DEPTH &&"),
    ]),
    "cont-hist": ("counter move and continuation histories (the main history alone orders)", [
        ("    return (*ss[-1].followers)[p][to] + (*ss[-2].followers)[p][to];",
         "    return 0 * p * to * (ss != nullptr);"),
        ("w.main_history[side_to_move >> 3][move_squares(m)] + continuation_score(ss, m) +\n"
         "           (*ss[-4].followers)[p][to];",
         "w.main_history[side_to_move >> 3][move_squares(m)] + 0 * p * to * (ss != nullptr);"),
        ("previous ? w.counter_move[move_moving(previous)][move_to(previous)] : Move(0);",
         "Move(0) * previous;"),
    ]),
    "malus": ("history maluses for the moves tried before a cutoff", [
        ("        for (int i = 0; i < quiet_count; ++i)\n"
         "            update_quiet(w, ss, quiets[i], -bonus);\n", ""),
        ("    for (int i = 0; i < capture_count; ++i)\n"
         "        update_capture(w, captures[i], -bonus);\n",
         "    (void)captures, (void)capture_count, (void)quiets, (void)quiet_count;\n"),
    ]),
    "tt-cut": ("transposition-table cutoffs at non-PV nodes", [
        ("if (!PV && tt_hit && hit.depth >= depth && fifty[ply] < FIFTY_TRUST &&",
         "if (false && tt_hit && hit.depth >= depth && fifty[ply] < FIFTY_TRUST &&"),
        ("if (!PV && tt_hit && (hit.bound & (hit.score >= beta ? BOUND_LOWER : BOUND_UPPER)))\n"
         "        return hit.score;",
         "if (false && tt_hit && (hit.bound & (hit.score >= beta ? BOUND_LOWER : BOUND_UPPER)))\n"
         "        return hit.score;"),
    ]),
    "mdp": ("mate-distance pruning", [
        ("    alpha = std::max(alpha, ply - MATE);\n    beta  = std::min(beta, MATE - ply - 1);\n"
         "    if (alpha >= beta)\n        return alpha;\n", ""),
    ]),
    "time-scale": ("the soft limit's scaling by the best move's stability and the score", [
        ("w.time.fixed ? 1.0 : soft_scale(stable, changes, previous_score - score);",
         "1.0 + 0 * soft_scale(stable, changes, previous_score - score);"),
    ]),
}


def main():
    if len(sys.argv) == 2 and sys.argv[1] == "--list":
        for name, (what, _) in STEPS.items():
            print(f"{name:14} {what}")
        return 0
    if len(sys.argv) not in (2, 3) or sys.argv[1] not in STEPS:
        print(__doc__.strip(), file=sys.stderr)
        print("\nSteps: " + " ".join(STEPS), file=sys.stderr)
        return 2
    step = sys.argv[1]
    out = os.path.abspath(sys.argv[2] if len(sys.argv) == 3 else f"/tmp/varox2-without-{step}")
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

    files = subprocess.run(["git", "-C", root, "ls-files", "-z"], check=True,
                           capture_output=True, text=True).stdout.split("\0")
    with tempfile.TemporaryDirectory(prefix="varox2-without-") as scratch:
        for name in filter(None, files):
            if os.path.isfile(os.path.join(root, name)):
                os.makedirs(os.path.join(scratch, os.path.dirname(name)), exist_ok=True)
                shutil.copy2(os.path.join(root, name), os.path.join(scratch, name))
        path = os.path.join(scratch, SEARCH)
        with open(path) as f:
            text = f.read()
        for old, new in STEPS[step][1]:
            if text.count(old) != 1:
                print(f"without_step: {SEARCH} no longer holds, exactly once:\n{old}",
                      file=sys.stderr)
                return 1
            text = text.replace(old, new)
        with open(path, "w") as f:
            f.write(text)
        build = os.path.join(scratch, "build")
        subprocess.run(["cmake", "-S", scratch, "-B", build, "-DCMAKE_BUILD_TYPE=Release"],
                       check=True, stdout=subprocess.DEVNULL)
        subprocess.run(["cmake", "--build", build, "--target", "varox2", "-j2"], check=True,
                       stdout=subprocess.DEVNULL)
        shutil.copy2(os.path.join(build, "varox2"), out)
    print(out)
    return 0


if __name__ == "__main__":
    sys.exit(main())

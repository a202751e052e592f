// varox 2's static evaluation: the weighted terms of searcher2/eval_weights.h, tapered by the
// game phase. eval.cpp is built twice: once for the search, once with VAROX_EVAL_TRACE, which
// counts the terms (for the eval command, the tuner and the tests); varox 2's engine holds both.
#pragma once
#include "core/types.h"
#include "searcher2/eval_weights.h"

namespace varox2 {

struct Worker;

// Score of the current Position for the side to move, in centipawns; reads and fills the
// thread's pawn-structure cache.
int evaluate(Worker& w);

// What evaluate adds up for one position: the count of each term (White's less Black's), the
// phase (0 to PHASE_MAX) and the end game's scale (of SCALE_NORMAL).
struct EvalTrace {
    EvalTerms<int> counts;
    int            phase;
    int            scale;
    int            side_to_move;
};

// evaluate, writing the trace of the position (the build with VAROX_EVAL_TRACE); the
// pawn-structure cache is left alone.
int evaluate(Worker& w, EvalTrace& trace);
// The score evaluate gave for the traced position, rebuilt from the counts and the weights.
int score_from_trace(const EvalTrace& trace, const EvalWeights& weights);
// The two halves' sum at the phase and scale, as the evaluation blends them.
int blend_halves(int mg, int eg, int phase, int scale);

} // namespace varox2

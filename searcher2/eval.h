// varox 2's static evaluation: the weighted terms of searcher2/eval_weights.h, tapered by the
// game phase. The build with VAROX_EVAL_TRACE (the tuner's and the tests') also counts them.
#pragma once
#include "core/types.h"
#ifdef VAROX_EVAL_TRACE
#include "searcher2/eval_weights.h"
#endif

namespace varox2 {

struct Worker;

// Score of the current Position for the side to move, in centipawns; reads and fills the
// thread's pawn-structure cache. The build with VAROX_EVAL_TRACE has only the counting one.
int evaluate(Worker& w);

#ifdef VAROX_EVAL_TRACE
// What evaluate adds up for one position: the count of each term (White's less Black's), the
// phase (0 to PHASE_MAX) and the end game's scale (of SCALE_NORMAL).
struct EvalTrace {
    EvalTerms<int> counts;
    int            phase;
    int            scale;
    int            side_to_move;
};

// evaluate, writing the trace of the position; the pawn-structure cache is left alone.
int evaluate(Worker& w, EvalTrace& trace);
// The score evaluate gave for the traced position, rebuilt from the counts and the weights.
int score_from_trace(const EvalTrace& trace, const EvalWeights& weights);
#endif

} // namespace varox2

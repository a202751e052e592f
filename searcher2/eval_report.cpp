// varox 2's "eval" command: the trace of the hand-written evaluation summed term by term, the
// network's evaluation and the tables' result, written as a table.
#include "searcher2/eval_report.h"
#include <cstdio>
#include "core/position.h"
#include "searcher2/eval.h"
#include "searcher2/eval_weights.h"
#include "searcher2/nnue.h"
#include "searcher2/syzygy.h"

namespace varox2 {

namespace {

// The endgame tables' results of searcher2/syzygy.h, by number.
constexpr const char* RESULT_NAMES[5] = {"loss", "loss, a draw by the fifty-move rule", "draw",
                                         "win, a draw by the fifty-move rule", "win"};

void print_term(const char* name, int mg, int eg, int phase, int scale) {
    std::printf("%-22s %8d %8d %8d\n", name, mg, eg, blend_halves(mg, eg, phase, scale));
}

} // namespace

void print_eval_report(Worker& w, bool network_in_use) {
    EvalTrace  trace;
    const int  own   = evaluate(w, trace);
    const int  phase = trace.phase, scale = trace.scale;
    const auto white = [](int score) { return side_to_move == WHITE ? score : -score; };

    std::printf("The hand-written evaluation's terms, in centipawns from White's view (White's "
                "less Black's),\nat phase %d of %d and end-game scale %d of %d:\n",
                phase, PHASE_MAX, scale, SCALE_NORMAL);
    std::printf("%-22s %8s %8s %8s\n", "term", "middle", "end", "blended");
    int mg_total = 0, eg_total = 0;
#define VAROX2_SHOW_SCALAR(name)                                                                   \
    {                                                                                              \
        const int mg = mg_value(eval_weights.name) * trace.counts.name;                            \
        const int eg = eg_value(eval_weights.name) * trace.counts.name;                            \
        mg_total += mg;                                                                            \
        eg_total += eg;                                                                            \
        print_term(#name, mg, eg, phase, scale);                                                   \
    }
#define VAROX2_SHOW_TABLE(name, entries)                                                           \
    {                                                                                              \
        int mg = 0, eg = 0;                                                                        \
        for (int i = 0; i < (entries); ++i) {                                                      \
            mg += mg_value(eval_weights.name[i]) * trace.counts.name[i];                           \
            eg += eg_value(eval_weights.name[i]) * trace.counts.name[i];                           \
        }                                                                                          \
        mg_total += mg;                                                                            \
        eg_total += eg;                                                                            \
        print_term(#name, mg, eg, phase, scale);                                                   \
    }
    VAROX2_EVAL_TERMS(VAROX2_SHOW_SCALAR, VAROX2_SHOW_TABLE)
#undef VAROX2_SHOW_SCALAR
#undef VAROX2_SHOW_TABLE
    print_term("total", mg_total, eg_total, phase, scale);

    Accumulator acc;
    nnue_refresh(acc);
    const int network = nnue_evaluate(acc, side_to_move, nnue_position_bucket());
    std::printf("Hand-written evaluation: %d (the total's blend, which the terms' rounded blends "
                "need not add up to)\n",
                white(own));
    std::printf("Network evaluation: %d\n", white(network));
    std::printf("The search evaluates with %s (Use NNUE).\n",
                network_in_use ? "the network" : "the hand-written terms");
    const int result = game_position_result();
    if (result >= 0)
        std::printf("Tablebases: %s for the side to move\n", RESULT_NAMES[result]);
    else
        std::printf("Tablebases: %s\n",
                    largest_table_men() > 0 ? "the position is not in them" : "none loaded");
    std::fflush(stdout);
}

} // namespace varox2

// Move ordering: static capture estimate, killer and history updates, the partial sort.
#include "searcher/order.h"
#include "core/attacks.h"
#include "core/position.h"
#include "searcher/search.h"

std::uint32_t history_table[2][4096];

int capture_gain(Move m) {
    int gain  = piece_value[move_captured(m)];
    int mover = piece_value[move_moving(m)];
    if (move_promotion(m)) {
        gain += 800;
        mover = 900;
    }
    // No exchange is played out: a defended target square costs the mover outright.
    if (is_attacked(move_to(m), side_to_move ^ BLACK))
        gain -= mover;
    return gain;
}

void remember_good_move(Move m, int depth, int ply) {
    if (!move_is_quiet(m))
        return;
    history_table[side_to_move >> 3][m & 4095] += std::uint32_t(depth * depth);
    if (killer[ply][0] != m) {
        killer[ply][1] = killer[ply][0];
        killer[ply][0] = m;
    }
}

// At most five bubble passes: the cutoff comes early or the tail order matters little.
void sort_moves(ScoredMove* first, ScoredMove* end) {
    if (end - first < 2)
        return;
    ScoredMove* const last = end - 1;
    for (int pass = 0; pass < 5 && first < last; ++pass, ++first) {
        bool swapped = false;
        for (ScoredMove* p = last; p > first; --p) {
            if (p->score > p[-1].score) {
                const ScoredMove t = *p;
                *p                 = p[-1];
                p[-1]              = t;
                swapped            = true;
            }
        }
        if (!swapped)
            return;
    }
}

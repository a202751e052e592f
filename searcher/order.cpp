// Move ordering: static capture estimate, killer and history updates, the partial sort.
#include "searcher/order.h"
#include <cstddef>
#include "core/attacks.h"
#include <cstring>
#include "core/position.h"

Move          killer[MAX_PLY][2];
std::uint32_t history_table[2][SQUARE_PAIRS];

void clear_ordering() {
    std::memset(history_table, 0, sizeof history_table);
    std::memset(killer, 0, sizeof killer);
}

void age_ordering() {
    for (auto& side : history_table)
        for (std::uint32_t& counter : side)
            counter >>= 8;
    std::memset(killer, 0, sizeof killer);
}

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
    history_table[side_to_move >> 3][move_squares(m)] += std::uint32_t(depth * depth);
    if (killer[ply][0] != m) {
        killer[ply][1] = killer[ply][0];
        killer[ply][0] = m;
    }
}

bool sort_pass(ScoredMove* first, ScoredMove* end) {
    if (end - first < 2)
        return false;
    // The best element seen so far is carried towards `first`; the compare-exchange is
    // written as selects so that it compiles without a branch on the unpredictable scores.
    ScoredMove carry   = end[-1];
    bool       swapped = false;
    for (std::ptrdiff_t i = end - first - 2; i >= 0; --i) {
        const ScoredMove here = first[i];
        const bool       rise = carry.score > here.score;
        first[i + 1]          = rise ? here : carry;
        carry                 = rise ? carry : here;
        swapped |= rise;
    }
    *first = carry;
    return swapped;
}

void sort_moves(ScoredMove* first, ScoredMove* end) {
    for (int pass = 0; pass < SORT_PASSES && sort_pass(first + pass, end); ++pass) {
    }
}

// Move ordering: capture estimate, killers, history counters, partial sort. killer and
// history_table are written only here: by remember_good_move and by the clearing and ageing
// below, which the transposition table's tt_clear and tt_age call.
#pragma once
#include <cstdint>
#include "core/types.h"

inline constexpr int HASH_MOVE_SCORE = 2700;
inline constexpr int KILLER1_SCORE   = 80;
inline constexpr int KILLER2_SCORE   = 70;

// [ply] -> the two latest quiet moves that refuted a move at that ply, newest first.
extern Move killer[MAX_PLY][2];
// [0] when white is to move, [1] when black is; indexed by move_squares.
extern std::uint32_t history_table[2][SQUARE_PAIRS];

// Forgets the killers and the history counters.
void clear_ordering();
// Forgets the killers and keeps 1/256 of each history counter, for the next search of the
// same game.
void age_ordering();

int  capture_gain(Move m);
void remember_good_move(Move m, int depth, int ply);
// Partial bubble sort, descending by score: at most SORT_PASSES passes, each bringing the
// best of the rest to its front, and none after a pass that swapped nothing.
inline constexpr int SORT_PASSES = 5;
void                 sort_moves(ScoredMove* first, ScoredMove* end);
// One pass over [first, end); returns whether it swapped anything. Pass k of sort_moves is
// sort_pass(first + k, end), so a caller may run the passes as it reaches the moves.
bool sort_pass(ScoredMove* first, ScoredMove* end);

// Move ordering: capture estimate, killers, history counters, partial sort.
#pragma once
#include <cstdint>
#include "core/types.h"

inline constexpr int HASH_MOVE_SCORE = 2700;
inline constexpr int KILLER1_SCORE   = 80;
inline constexpr int KILLER2_SCORE   = 70;

// [0] when white is to move, [1] when black is; indexed by from + 64 * to.
extern std::uint32_t history_table[2][4096];

int  capture_gain(Move m);
void remember_good_move(Move m, int depth, int ply);
void sort_moves(ScoredMove* first, ScoredMove* end);

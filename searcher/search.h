// Alpha-beta and quiescence search with the search's per-ply arrays. The arrays and nodes are
// written only by the search (here) and by the driver's root search (searcher/think.cpp),
// which starts each search line at ply 0.
#pragma once
#include <cstdint>
#include "core/types.h"

extern std::int64_t nodes; // moves made by the current search
extern ScoredMove*  list_end[MAX_PLY];
extern int          pv_length[MAX_PLY + 1];
extern Move         pv_table[MAX_PLY][MAX_PLY];
extern ScoredMove   move_stack[];

// The score of the position at `ply` searched `depth` plies deep (then quiescence) within
// (alpha, beta); a result outside the window is only a bound. 0 once the search is stopped.
int search(int alpha, int beta, int depth, int ply);
// Captures only (every evasion in check) with the static score as a floor.
int quiesce(int alpha, int beta, int ply);
// The variation of `ply` becomes m followed by the variation of ply + 1.
void update_pv(int ply, Move m);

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

int  search(int alpha, int beta, int depth, int ply);
int  quiesce(int alpha, int beta, int ply);
void update_pv(int ply, Move m);

// Move ordering. STUB: the search owner replaces this file.
#include "searcher/order.h"

std::uint32_t history_table[2][4096];

int  capture_gain(Move) { return 0; }
void remember_good_move(Move, int, int) {}
void sort_moves(ScoredMove*, ScoredMove*) {}

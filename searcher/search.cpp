// Alpha-beta and quiescence. STUB: the search owner replaces this file.
#include "searcher/search.h"

std::int64_t nodes = 0;
ScoredMove*  list_end[MAX_PLY];
Move         killer[MAX_PLY][2];
HashKey      ply_key[MAX_PLY];
int          pv_length[MAX_PLY + 1];
Move         pv_table[MAX_PLY][MAX_PLY];
ScoredMove   move_stack[4096];

int  search(int alpha, int, int, int) { return alpha; }
int  quiesce(int alpha, int, int) { return alpha; }
void update_pv(int, Move) {}

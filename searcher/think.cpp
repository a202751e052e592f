// Search driver. STUB: the search owner replaces this file.
#include "searcher/think.h"
#include "movegen/gen.h"

int iteration  = 0;
int last_score = 0;

Move think() { return root_move_count ? root_moves[0].move : 0; }
int  root_search(int alpha, int, int) { return alpha; }
void print_thinking(int, int) {}

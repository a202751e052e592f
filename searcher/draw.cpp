// Draw tests. STUB: the search owner replaces this file.
#include "searcher/draw.h"

bool is_repetition(int, bool) { return false; }
int  mating_material() { return 3; }
bool node_is_draw(int) { return false; }

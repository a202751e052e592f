// Static evaluation. STUB: the search owner replaces this file.
#include "eval/eval.h"

int centre_bonus(Square) { return 0; }
int evaluate() { return 0; }

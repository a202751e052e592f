// varox 2's static evaluation: its own copy of edition 1.2's terms, free to change without
// moving the faithful editions' node counts.
#pragma once
#include "core/types.h"

namespace varox2 {

// Score of the current Position for the side to move, in centipawns.
int evaluate();

} // namespace varox2

// The bench's positions, shared by varox-bench and the signature test so that both count
// exactly the same searches (set up with set_fixed_depth_search).
#pragma once

inline const char* const bench_positions[] = {
#include "tools/bench_positions.txt"
};

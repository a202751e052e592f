// The bench's positions and search settings, shared by varox-bench and the signature test so
// that both count exactly the same searches.
#pragma once
#include "front/commands.h"
#include "searcher/timer.h"

inline const char* const bench_positions[] = {
#include "tools/bench_positions.txt"
};

// A fixed depth with no clock and no output: the budget is far beyond any bench search.
inline void set_bench_search(int depth) {
    post_thinking      = false;
    depth_limit        = depth;
    fixed_move_time    = 1000000;
    fixed_time_from_st = true;
    engine_clock       = 0;
}

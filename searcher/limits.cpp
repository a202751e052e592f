// The protocol settings the search reads, with their start-up values.
#include "searcher/limits.h"

bool post_thinking      = true;
int  depth_limit        = DEFAULT_DEPTH_LIMIT;
int  fixed_move_time    = 2;
bool fixed_time_from_st = false;
int  moves_per_control  = 0;
int  base_minutes       = 0;
int  increment_seconds  = 0;
int  moves_to_go        = 0;
int  engine_clock       = 0;
bool clock_given        = false;
int  move_budget_ms     = 0;

void restore_default_settings() {
    post_thinking      = true;
    depth_limit        = DEFAULT_DEPTH_LIMIT;
    fixed_move_time    = 2;
    fixed_time_from_st = false;
    moves_per_control  = 0;
    base_minutes       = 0;
    increment_seconds  = 0;
    moves_to_go        = 0;
    engine_clock       = 0;
    clock_given        = false;
    move_budget_ms     = 0;
}

void set_fixed_depth_search(int depth) {
    restore_default_settings();
    post_thinking = false;
    depth_limit   = depth;
    // A budget far beyond any such search, asked for like "st" so that no clock caps it.
    fixed_move_time    = 1000000;
    fixed_time_from_st = true;
}

// The limits of the next search, with their start-up values.
#include "seam/limits.h"

SearchLimits limits;

void restore_default_settings() {
    limits = SearchLimits{};
}

void set_fixed_depth_search(int depth) {
    restore_default_settings();
    limits.post  = false;
    limits.depth = depth;
    // A budget far beyond any such search, asked for like "st" so that no clock caps it.
    limits.fixed_move_time    = 1000000;
    limits.fixed_time_from_st = true;
}

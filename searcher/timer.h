// Time allocation: the protocol's clock settings become one budget in milliseconds.
#pragma once
#include <cstdint>

extern std::int64_t search_start; // millisecond tick at which the search began
extern int          time_budget;  // milliseconds
extern bool         stop_search;

// Monotonic millisecond tick.
std::int64_t current_tick();
void         allocate_time();

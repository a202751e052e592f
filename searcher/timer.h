// Time allocation: the protocol's clock settings become one budget in milliseconds.
#pragma once
#include <cstdint>

extern std::int64_t search_start; // millisecond tick at which the search began
extern int          time_budget;  // milliseconds
extern bool         stop_search;

// The front end's look at its interface, made at the search's clock check (every 1024
// nodes): true stops the search. Set once by the program's front end; nullptr looks at nothing.
extern bool (*interface_check)();

// Monotonic millisecond tick.
std::int64_t current_tick();
void         allocate_time();

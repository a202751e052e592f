// Time allocation: the protocol's clock settings become one budget in milliseconds, and the
// clock check of the search's nodes. Written only here: search_start and time_budget by
// allocate_time; stop_search lowered by allocate_time and raised by out_of_time;
// interface_check set once at start-up by the program's front end (front/main.cpp,
// front/uci.cpp, the fuzz targets).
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

// Looks at the clock, and lets the front end look at its interface, once every 1024 moves
// made; true when the budget is spent or the interface asked to stop.
inline bool out_of_time(std::int64_t moves_made) {
    if (moves_made & 1023)
        return false;
    stop_search =
        current_tick() - search_start > time_budget || (interface_check && interface_check());
    return stop_search;
}

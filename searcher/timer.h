// Time allocation: the limits record's clock fields become one budget in milliseconds, and the
// clock check of the search's nodes. Written only here: search_start and time_budget by
// allocate_time and ponder_hit; stop_search lowered by allocate_time and raised by
// out_of_time; node_limit and next_look by allocate_time and out_of_time; interface_check set
// once at start-up by the program's front end (front/main.cpp, front/uci.cpp, the fuzz
// targets).
#pragma once
#include <cstdint>

extern std::int64_t search_start; // millisecond tick at which the search began
extern int          time_budget;  // milliseconds
extern bool         stop_search;
// Moves the search may make (a UCI "go nodes"); 0: no limit. The search stops at exactly
// this count.
extern std::int64_t node_limit;
// The count of moves made at which the nodes look at the clock next: the next multiple of
// LOOK_INTERVAL, or the node limit when that comes first.
extern std::int64_t next_look;

inline constexpr std::int64_t LOOK_INTERVAL = 1024;

// The front end's look at its interface, made at the search's clock check (every 1024
// nodes): true stops the search. Set once by the program's front end; nullptr looks at nothing.
extern bool (*interface_check)();

// Monotonic millisecond tick.
std::int64_t current_tick();
// Starts the search's clock with the budget of the limits in force.
void allocate_time();
// The ponder search has become the real one: its budget starts now.
void ponder_hit();
// The look itself: the node limit, the clock and the interface; sets the next look.
bool look_at_clock(std::int64_t moves_made);

// Looks at the clock, and lets the front end look at its interface, once every 1024 moves
// made, and at the node limit; true when the budget is spent, the limit reached or the
// interface asked to stop. The nodes call it with every count in turn, so one compare with
// a precomputed count is all most of them pay.
inline bool out_of_time(std::int64_t moves_made) {
    if (moves_made < next_look)
        return false;
    return look_at_clock(moves_made);
}

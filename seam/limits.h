// What the search is told: the limits of the next search, one record that both protocols
// fill. Written only by the protocol front ends (front/commands.cpp for the xboard words,
// front/uci.cpp for UCI's "go"), the xboard engine move's moves-to-go count
// (front/commands.cpp) and the resets below; read by the search drivers and the time
// allocation (searcher/timer.cpp), which turns the clock fields into a budget. The xboard
// settings survive "new" and "setboard".
#pragma once
#include <cstdint>
#include "core/types.h"

// The depth limit of a search that no one limited: far deeper than any search goes.
inline constexpr int DEFAULT_DEPTH_LIMIT = 99;

// One UCI "go", in the protocol's milliseconds; the clock and increment are those of the side
// to move. Filled by the UCI front end before each search.
struct GoLimits {
    bool         given       = false; // a "go" set these: its rules make the budget
    std::int64_t time        = -1;    // on the clock; < 0: no clock given
    std::int64_t increment   = 0;
    int          moves_to_go = 0;  // to the next control; 0: the rest of the game
    std::int64_t movetime    = -1; // < 0: none
    int          depth       = 0;  // iterations; 0: none
    std::int64_t nodes       = 0;  // moves made; 0: none
    bool         infinite    = false;
    bool         ponder      = false; // untimed until the timer's ponder_hit()
    int          mate        = 0;     // a mate in at most this many moves ends it; 0: none
    // No iteration starts past this many moves made; 0: none. No UCI word sets it: varox 2's
    // data generator does.
    std::int64_t soft_nodes = 0;
    // Legal root moves the search is confined to; none: every move.
    int  search_move_count = 0;
    Move search_moves[MAX_MOVES];
};

struct SearchLimits {
    bool post  = true;                // thinking lines: "post"/"nopost"; always on in UCI
    int  depth = DEFAULT_DEPTH_LIMIT; // largest iteration: "sd"

    // The xboard clock. Seconds per move, 0 or less: use the level. Set by "st" and "level"
    // (0 when the level can be played by the clock, else 2).
    int fixed_move_time = 2;
    // Set by "st", cleared by "level": only a fixed time the user asked for may ignore the
    // remaining clock; the fixed fallback of an unreadable level stays under it.
    bool fixed_time_from_st = false;
    int  moves_per_control  = 0; // 0: the whole game is one control; set by "level"
    int  base_minutes       = 0; // set by "level"
    int  increment_seconds  = 0; // set by "level"
    // Engine moves left in the current control: reloaded by "level" and whenever the engine's
    // moves count it down to 0.
    int moves_to_go  = 0;
    int engine_clock = 0; // centiseconds, the engine's remaining time; set by "time"
    // Set by "time": engine_clock holds the interface's reading, and one of zero or less means
    // no time left. Before any "time" the engine plays by the level alone.
    bool clock_given = false;

    GoLimits go;
};

extern SearchLimits limits;

// The largest iteration of the next search, whichever protocol set it.
inline int search_depth_limit() {
    return limits.go.given && limits.go.depth > 0 ? limits.go.depth : limits.depth;
}

// Every setting back to the value a freshly started program has.
void restore_default_settings();
// The settings of a search that stops only at `depth` iterations: no clock, no output.
void set_fixed_depth_search(int depth);

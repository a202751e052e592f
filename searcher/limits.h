// What the search is told: the protocol settings it reads (depth, clock, thinking output).
// Written only by the protocol command handlers (front/commands.cpp, and front/uci.cpp in the
// UCI program), the engine move's moves-to-go count (front/commands.cpp) and the resets below;
// read by the search driver (searcher/think.cpp) and the time allocation (searcher/timer.cpp).
// All of them survive "new" and "setboard".
#pragma once

extern bool post_thinking; // set by "post"/"nopost"; read by the thinking lines (think.cpp)
// The depth limit of a search that no one limited: far deeper than any search goes.
inline constexpr int DEFAULT_DEPTH_LIMIT = 99;

extern int depth_limit; // largest iteration; set by "sd"; read by think()
// Seconds per move, 0 or less: use the level. Set by "st" and "level" (0 when the level
// can be played by the clock, else 2); read by allocate_time.
extern int fixed_move_time;
// Set by "st", cleared by "level": only a fixed time the user asked for may ignore the
// remaining clock; the fixed fallback of an unreadable level stays under it.
extern bool fixed_time_from_st;
extern int  moves_per_control; // 0: the whole game is one control; set by "level"
extern int  base_minutes;      // set by "level"
extern int  increment_seconds; // set by "level"
// Engine moves left in the current control: reloaded by "level" and whenever the engine's
// moves count it down to 0.
extern int moves_to_go;
extern int engine_clock; // centiseconds, the engine's remaining time; set by "time"
// Set by "time": engine_clock holds the interface's reading, and one of zero or less means
// no time left. Before any "time" the engine plays by the level alone.
extern bool clock_given;
// A budget in milliseconds that a front end worked out itself (UCI's clocks and move time
// come in milliseconds, finer than the settings above); 0 leaves the budget to the settings.
// Set by the UCI front end (front/uci.cpp) for each search.
extern int move_budget_ms;
// The clock settings above are read by allocate_time (searcher/timer.cpp) only.

// Every setting back to the value a freshly started program has.
void restore_default_settings();
// The settings of a search that stops only at `depth` iterations: no clock, no output.
void set_fixed_depth_search(int depth);

// The seam between a protocol and a search: everything a front end asks of the engine it
// plays with. Each program's edition names its engine (editions/*.cpp): this is the one place
// where a second engine is registered. The faithful editions' engine is faithful_engine
// (searcher/think.h).
#pragma once
#include "seam/report.h"

// The table sizes every engine takes, in megabytes: the default, and the bounds of a request
// to the faithful editions' table (its sizing works in 32-bit arithmetic and cannot represent
// 4096 MB or more).
inline constexpr int TABLE_DEFAULT_MB = 16;
inline constexpr int TABLE_MIN_MB     = 4;
inline constexpr int TABLE_MAX_MB     = 4095;

// A setting an engine offers beyond its table size, as UCI's "option" shows it. The front end
// lists and parses the options its engine declares; the engine keeps the values.
enum class OptionKind { SPIN, CHECK, BUTTON, STRING };
struct EngineOption {
    const char*  name;
    OptionKind   kind;
    std::int64_t initial;  // spin: the default; check: 0 or 1
    std::int64_t min, max; // spin
    // Takes a value in range (spin), 0 or 1 (check), 0 (button).
    void (*set)(std::int64_t value);
    // A string option's text, and its default.
    void (*set_text)(const char* text);
    const char* initial_text;
};

struct Engine {
    // Searches the game position (root_moves) with the limits in force (seam/limits.h).
    SearchResult (*think)();
    // Forgets what earlier searches learnt (table, ordering, root order): the next search runs
    // exactly as in a freshly started program.
    void (*new_game)();
    // From the front end's look during a ponder search: it has become the real one, and its
    // clock starts now.
    void (*ponder_hit)();
    // How far the running search has come; for a front end's look during the search.
    SearchProgress (*progress)();
    // Sizes the transposition table; returns the megabytes in use.
    int (*set_table_size)(int megabytes);
    // Readies the table for the next search, where no clock runs (at start-up, a new game,
    // after a move, before answering "ping" or "isready"): its memory taken, its upkeep done.
    void (*make_ready)();
    // Gives the table's memory back, at exit.
    void (*free_table)();
    // A position was set up from a FEN or the start, not reached by moves from the last one.
    // The faithful editions' engine then starts afresh (new_game); varox 2's keeps its table
    // and histories until new_game.
    void (*position_set)();
    // The largest table a request may ask for, in megabytes.
    int table_max_mb;
    // Whether the table takes exactly the megabytes asked for, or refuses them and says so
    // (varox 2's), rather than the largest size it can get up to the request (the faithful
    // editions' table, whose size the front end tells). UCI's Hash is then an option like the
    // engine's own: a request out of range is set to the nearest bound, with an info string.
    bool exact_table;
    // The options beyond Hash and Clear Hash, option_count of them.
    const EngineOption* options;
    int                 option_count;
    // The bench's options, and back: with true the engine searches with every option at its
    // default, as a freshly started program, keeping the values the interface set aside; with
    // false it takes those back as they were (a network loaded from a file is not read again).
    // A new game follows either. Null for an engine without options.
    void (*use_default_options)(bool on);
    // Whether "go mate N" is a limit the engine searches for.
    bool mate_search;
    // Whether "go perft N" counts the legal move tree of the position instead of searching.
    bool perft;
    // Writes what the engine's evaluation makes of the game position, for the "eval" command;
    // nullptr: the engine has no such command.
    void (*show_evaluation)() = nullptr;
};

// What a search tells its front end: a record for each thinking line and the result of the
// whole search. Filled by the engine's driver (searcher/think.cpp for edition 1.2's search);
// report_printer is set once at start-up by the front end, which owns the line's format.
#pragma once
#include <cstdint>
#include "core/types.h"

struct SearchReport {
    int depth;    // the iteration
    int seldepth; // the deepest ply the iteration reached; 0: not counted
    // Which of the lines the engine shows at once (UCI's MultiPV), from 1 in order of score;
    // 0: the engine shows one line only and does not number it.
    int          line = 0;
    int          score;         // for the side to move; mates as MATE less the plies to mate
    int          bound;         // 0: exact; < 0: the iteration failed low; > 0: it failed high
    std::int64_t nodes;         // moves made by the search so far
    std::int64_t elapsed_ms;    // since the search's clock started
    int          hashfull = -1; // the table's fill in per mille; < 0: not told
    std::int64_t tbhits   = -1; // positions found in the endgame tables so far; < 0: not told
    // The chances of a win, a draw and a loss for the side to move, in per mille, adding up to
    // 1000; wdl[0] < 0: not told.
    int wdl[3] = {-1, 0, 0};
    // The variation, pv_length moves. pv[0] is the move the line stands on, also when a fail
    // low has emptied the variation (pv_length 0).
    int  pv_length;
    Move pv[MAX_LINE];
};

struct SearchResult {
    Move         best;   // 0: the position has no legal move
    Move         ponder; // the reply the search expects to best, a legal move; else 0
    int          score;  // the last iteration that ended inside its window; 0 if none did
    std::int64_t nodes;
    // Ended short of its depth (a stop, the node limit or the clock): the last thinking line
    // may not show the nodes it searched.
    bool cut_short;
};

// How far a running search has come: what a front end shows while no thinking line comes.
struct SearchProgress {
    int          depth; // the iteration under way
    std::int64_t nodes;
    std::int64_t tbhits = -1; // positions found in the endgame tables; < 0: not told
};

// Writes one thinking line in the protocol's form; nullptr writes nothing. The driver calls it
// only while thinking output is on.
extern void (*report_printer)(const SearchReport& report);
// Tells which root move the iteration `depth` takes up now: `move`, the `number`th (from 1).
// nullptr writes nothing; set by the UCI front end, called by varox 2's search.
extern void (*currmove_printer)(int depth, Move move, int number);

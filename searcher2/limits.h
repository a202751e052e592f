// What a go asks of varox 2's engine and what the engine tells of its search: the records
// that pass between a front end and the engine (searcher2/engine.h).
// Scores are from the side to move's point of view in centipawns; a mate in p plies is
// MATE - p, being mated in p plies p - MATE (MATE in core/types.h).
#pragma once
#include <cstdint>
#include "core/types.h"

namespace varox2 {

// What a go asks for. A field left as it is sets no limit; with no limit at all the search
// runs until the poll stops it.
struct Limits {
    std::int64_t time        = -1;    // ms on the clock of the side to move; < 0: no clock
    std::int64_t increment   = 0;     // ms the side to move gets after each move
    int          moves_to_go = 0;     // moves to the next time control; 0: the rest of the game
    std::int64_t movetime    = 0;     // ms for this move; 0: none
    int          depth       = 0;     // iterations; 0: none
    std::int64_t nodes       = 0;     // moves made; 0: none
    std::int64_t soft_nodes  = 0;     // no iteration starts past this many moves made; 0: none
    bool         infinite    = false; // no clock and no movetime: only the poll stops it
    bool         ponder      = false; // the clock starts at ponder_hit(); until then untimed
};

// The bound of a reported score.
enum : int { SCORE_EXACT = 0, SCORE_LOWER = 1, SCORE_UPPER = 2 };

// One report: an iteration completed, or (after the first second) an iteration's window
// failed and its score is only a bound.
struct Report {
    int          depth;
    int          seldepth;
    int          score;
    int          bound; // SCORE_EXACT, SCORE_LOWER or SCORE_UPPER
    std::int64_t nodes;
    std::int64_t ms; // since think() began
    int          hashfull;
    const Move*  pv; // legal moves from the game position, valid during the call
    int          pv_length;
};

// The front end's side of a search. Both may be null.
struct Hooks {
    // Called at least every 1024 nodes: reads what the interface sent (stop, quit,
    // ponderhit, calling ponder_hit()); true stops the search.
    bool (*poll)(void* context)                         = nullptr;
    void (*report)(const Report& report, void* context) = nullptr;
    void* context                                       = nullptr;
};

struct Result {
    Move         best;   // 0 only when the game position has no legal move
    Move         ponder; // the expected reply, legal after best; 0 if none is known
    int          score;  // of the last completed iteration
    int          depth;  // the last completed iteration
    std::int64_t nodes;
};

} // namespace varox2

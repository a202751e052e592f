// varox 2's transposition table: the one structure all search threads share. Written only
// here: the entries by store() (called by the search, searcher2/search.cpp), the size by
// resize() and the generation by new_search(), both called by the engine
// (searcher2/engine.cpp) between searches.
#pragma once
#include <cstdint>
#include "core/types.h"

namespace varox2 {

enum : int { BOUND_NONE = 0, BOUND_UPPER = 1, BOUND_LOWER = 2, BOUND_EXACT = 3 };

// The static evaluation of an entry that has none (a node in check).
inline constexpr int NO_EVAL = -32768;

// Scores from this bound up (and from its negation down) count from the node they belong to:
// mates and the endgame tables' results (searcher2/syzygy.h, whose band begins here). The table
// keeps them as distances from the node it stores.
inline constexpr int DISTANCE_BOUND = MATE_BOUND - 1 - MAX_LINE;

struct TTHit {
    Move move16; // the from, to and promotion fields (move_text_fields) of the best move, or 0
    int  score;  // corrected for the ply; mates count from the probing node
    int  eval;   // the node's static evaluation, or NO_EVAL
    int  depth;
    int  bound;
};

// Takes the pages of a table of `megabytes` (at least 1) and wipes it; returns the megabytes
// got. A size the system cannot give is refused, and the table in use is kept: then the
// megabytes of that table are returned.
int resize(int megabytes);
// Every entry forgotten.
void clear();
// Part `part` of `parts` of the entries forgotten: the threads of the engine clear a large
// table together (clear_generation() then starts the table's ages afresh, once).
void clear_part(int part, int parts);
void clear_generation();
// The megabytes of the table in use.
int table_megabytes();
// A search starts: entries written from now on are the newest.
void new_search();
// Looks up the current position (hash_key); false when the table has no entry for it.
bool probe(int ply, TTHit& hit);
// Writes a result for the current position. A move of 0 keeps the entry's move.
void store(int ply, Move move, int score, int eval, int depth, int bound);
// Starts loading the bucket of a position about to be reached.
void prefetch(HashKey key);
// Entries per thousand written by the current search, from a sample.
int hashfull();

} // namespace varox2

// The transposition table; its clearing and ageing also reset the ordering heuristics.
#pragma once
#include "core/position.h"
#include "core/types.h"

enum : int { BOUND_LOWER = 1, BOUND_UPPER = 2, BOUND_EXACT = 3 };

// The tag, the search or clear that wrote the entry, is split: its low bits top the data word,
// the rest stand in the key in place of the bits the bucket's index gives (tt.cpp says why).
struct TTEntry {
    HashKey       key;  // the position's key; bits 1 up to the index mask's top: the tag's rest
    std::uint64_t data; // bound 0-1, score+65536 3-19, depth 20-31, move 32-58, tag 59-63
};

struct TTProbe {
    int  score; // corrected for the ply
    int  depth;
    int  bound;
    Move move;
};

// Sizes the table and starts taking its pages from the system; returns the megabytes in use,
// 0 when only the built-in bucket could be had. Clears it as tt_clear does.
int tt_init(int megabytes);
// Makes every entry read as empty and clears the ordering tables.
void tt_clear();
// Makes every entry old, first to be replaced though it still answers probes, and ages the
// ordering tables; for a search that goes on with the last one's results.
void tt_age();
// Does the table's slow work now, at a moment when no clock runs (before a search's clock,
// after a move is sent, at a new game, before answering ping or isready): waits until its
// pages are taken, and renumbers its tags if half of them are used, so that a search never
// walks the table.
void tt_make_ready();
// For the tests: the tags run out after `count` searches and clears (at most the table's own
// number), so that the walks that renumber them run on a real table too. tt_init undoes it.
void tt_limit_tags(std::uint64_t count);
// Stores a result for hash_key found `ply` plies from the root. A move of 0 keeps the move
// stored for the position, unless the result goes to slot 1.
void tt_store(Move move, int ply, int depth, int bound, int score);
// Looks up hash_key; when found, fills `found` for `ply` and makes the entry current again.
bool tt_probe(int ply, TTProbe& found);

// Written only by tt_init and tt_free; read here so that the prefetch below is inlined.
extern TTEntry*      tt_table;
extern std::uint32_t tt_index_mask; // even index of a bucket

// Starts loading the bucket of the current hash_key, for a probe that follows soon.
inline void tt_prefetch() {
    __builtin_prefetch(tt_table + (std::uint32_t(hash_key) & tt_index_mask));
}
// Gives the table back unless it is the built-in bucket, which takes its place, empty.
void tt_free();

// varox 2's engine, as a protocol front end sees it: set up once, size the table, start a
// game, and think about the game position (the Position of core/ with root_moves of
// movegen/) under a go's limits, telling the front end what it finds through its hooks
// (the records of searcher2/limits.h).
#pragma once
#include "searcher2/limits.h"

namespace varox2 {

// Once, after the tables of core/ are set up: the search thread's state and a table of
// 16 MB. Calling it again does nothing.
void init();
// Sizes the transposition table; returns the megabytes got. Not during a search.
int resize_table(int megabytes);
// A new game: the table and every history forgotten, so that the next search runs exactly
// as in a freshly started program.
void new_game();
// From inside a poll: the ponder search has become the real one, and its clock starts now.
void ponder_hit();
// Searches the game position (root_moves, in their order) under the limits.
Result think(const Limits& limits, const Hooks& hooks);

} // namespace varox2

struct Engine;
// varox 2 behind the seam the front ends use (searcher/engine.h): the engine of edition 2.0.
extern const Engine varox2_engine;

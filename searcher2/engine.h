// varox 2's engine, as a protocol front end sees it: set up once, size the table, start a
// game, and think about the game position (the Position of core/ with root_moves of
// movegen/) under the limits record that the front end fills (searcher/limits.h), telling it
// what it finds through the printers of searcher/report.h.
#pragma once
#include "searcher/report.h"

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
// Searches the game position under the limits in force: the go's, or without one the depth
// of a fixed-depth search (limits.depth).
SearchResult think();
// The number of lines searched and shown at once (the MultiPV option), 1 to MAX_LINES.
inline constexpr int MAX_LINES = 256;
void                 set_multipv(std::int64_t lines);

} // namespace varox2

struct Engine;
// varox 2 behind the seam the front ends use (searcher/engine.h): the engine of edition 2.0.
extern const Engine varox2_engine;

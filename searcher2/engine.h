// varox 2's engine, as a protocol front end sees it: set up once, size the table, start a
// game, and think about the game position (the Position of core/ with root_moves of
// movegen/) under the limits record that the front end fills (seam/limits.h), telling it
// what it finds through the printers of seam/report.h.
#pragma once
#include "seam/report.h"

namespace varox2 {

// Once, after the tables of core/ are set up: the main search thread's state and a table of
// 16 MB. Calling it again does nothing.
void init();
// Sizes the transposition table and clears it; returns the megabytes got. A size the system
// cannot give now is refused: the table in use stays, entries and all, and its size is
// returned. Not during a search.
int resize_table(int megabytes);
// A new game: the table and every history forgotten (every thread clearing its part), so
// that the next search runs exactly as in a freshly started program.
void new_game();
// From inside a poll: the ponder search has become the real one, and its clock starts now.
void ponder_hit();
// Searches the game position under the limits in force: the go's, with every thread, or
// without one the depth of a fixed-depth search (limits.depth), with the main thread alone,
// node for node as in a program of one thread.
SearchResult think();
// The options: the number of lines searched and shown at once (MultiPV), the search threads
// (Threads; the thread that calls think() is the first), the milliseconds kept back from
// every clock (Move Overhead). Values beyond the bounds are brought within them. A number of
// threads whose memory or threads the system cannot give now is refused with an info string,
// and the threads in use stay.
inline constexpr int MAX_LINES            = 256;
inline constexpr int MAX_THREADS          = 1024;
inline constexpr int MAX_MOVE_OVERHEAD_MS = 5000;
void                 set_multipv(std::int64_t lines);
// Whether the network evaluates (Use NNUE) rather than the hand-written terms, and the network
// file to evaluate with (EvalFile; BUILTIN_NETWORK or an empty text: the one compiled in). A
// file that cannot be used is refused with an info string, and the network in use stays.
inline constexpr const char* BUILTIN_NETWORK = "<built-in>";
void                         set_use_network(std::int64_t on);
void                         set_eval_file(const char* path);
void                         set_threads(std::int64_t count);
void                         set_move_overhead(std::int64_t ms);
int                          thread_count();
// A strength level (UCI_LimitStrength, UCI_Elo from LEVEL_MIN_ELO to LEVEL_MAX_ELO,
// searcher2/level.h): with it on, a search gets the level's nodes and plays a move within its
// margin of the best, drawn at random (seed_levels makes the draws repeat, for tests).
void set_limit_strength(std::int64_t on);
void set_elo(std::int64_t elo);
void seed_levels(std::uint64_t seed);
// With true every option above at its default but Threads (a fixed-depth search is one
// thread's), the values set kept aside; with false those values again, the network loaded
// from a file among them, without reading the file again. The caller starts a new game after.
void use_default_options(bool on);
// Whether the thinking lines tell the chances of a win, a draw and a loss (UCI_ShowWDL).
void set_show_wdl(std::int64_t on);
// The largest table a request may ask for, in megabytes (when the machine has it).
inline constexpr int MAX_TABLE_MB = 1 << 20;

} // namespace varox2

struct Engine;
// varox 2 behind the seam the front ends use (seam/engine.h): the engine of edition 2.0.
extern const Engine varox2_engine;

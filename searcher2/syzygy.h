// varox 2's endgame tables (Syzygy, probed through Debian's libfathom): the tables in use and
// the settings of their probes, the band of scores their results take, the search's probe and
// the root's filter. The tables and the settings are written only by the set_* functions here,
// which the engine calls between searches (searcher2/engine.cpp); the search threads probe.
#pragma once
#include <bit>
#include "core/move.h"
#include "core/position.h"
#include "core/types.h"
#include "searcher2/tt.h"

namespace varox2 {

struct Worker;

// The tables' results as scores: a win found at ply p of the line is TABLE_WIN - p, a loss
// -(TABLE_WIN - p), a draw 0 (1 and -1: a win or a loss that the fifty-move rule makes a draw).
// The band of wins lies above TABLE_BOUND: below every mate (MATE_BOUND) and above every
// evaluation (EVAL_LIMIT). Like mates, such scores count from the node they belong to.
inline constexpr int TABLE_WIN   = MATE_BOUND - 1;
inline constexpr int TABLE_BOUND = TABLE_WIN - MAX_LINE;
inline constexpr int EVAL_LIMIT  = TABLE_BOUND - 1;
static_assert(TABLE_BOUND == DISTANCE_BOUND);

// The options (UCI's SyzygyPath, SyzygyProbeDepth, Syzygy50MoveRule, SyzygyProbeLimit).
// A path is a list of folders separated by ':'; an empty one (or "<empty>") unloads the tables.
// Folders that are missing, hold no tables or a damaged table file are left out, each with an
// info string, and the engine plays on with the rest (or without tables).
inline constexpr int MAX_PROBE_DEPTH = 100;
inline constexpr int MAX_TABLE_MEN   = 7;
void                 set_syzygy_path(const char* path);
void                 set_syzygy_probe_depth(std::int64_t depth);
void                 set_syzygy_50_move_rule(std::int64_t on);
void                 set_syzygy_probe_limit(std::int64_t men);

// The most men a probe takes: the probe limit, at most the men of the largest table loaded;
// 0 without tables. The search reads it, only set_* write it.
extern int table_men;
extern int table_probe_depth;

// Whether the search probes the node at `ply` with `depth` left: few enough men, right after a
// capture or a pawn move (the tables know nothing of the fifty-move count), no castling right.
// Positions with as many men as the limit are probed only from SyzygyProbeDepth on.
inline bool table_node(int ply, int depth) {
    if (table_men == 0 || fifty[ply] != 0 || castle_rights[ply] != 0)
        return false;
    const int men = std::popcount(piece_sets[WHITE] | piece_sets[BLACK]);
    return men < table_men || (men == table_men && depth >= table_probe_depth);
}

// Probes the position at `ply` (a table_node) for its win, draw or loss. True when the tables
// hold it, with its score for the side to move and the bound that score is (BOUND_EXACT for
// draws, BOUND_LOWER for wins, BOUND_UPPER for losses), counted in w's
// tbhits. A mated position is not probed: its score is a mate's.
bool probe_node(Worker& w, int ply, int& score, int& bound);

// At the root of a search (before its first iteration): where the tables hold the root, keeps
// of w's root moves only those that keep its result (win, draw or loss, the fifty-move count
// taken into account), and sets w's root_in_tables and root_table_score. The search chooses
// among the moves kept.
void filter_root_moves(Worker& w);

// The score a thinking line shows for `score` of w's search: where the tables hold the root,
// their result (in the band, with its sign), unless the search found a mate.
int shown_score(const Worker& w, int score);

// The tables' result for the game position (from TB_LOSS 0 to TB_WIN 4 of the library: loss,
// loss saved by the fifty-move rule, draw, win spoilt by it, win), as though its fifty-move
// count were 0; -1 where no table holds it. For the eval command and the tests.
int game_position_result();
// The men of the largest table loaded; 0: none.
int largest_table_men();

} // namespace varox2

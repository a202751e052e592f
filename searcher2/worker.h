// A search thread's own state: counters, limits, the line's stack, move lists, the root moves
// with their lines, the histories that order its moves and the evaluation's cache. Written
// only by the thread's search (searcher2/search.cpp, with searcher2/syzygy.cpp at the root and
// the tables' probes), its evaluation (searcher2/eval.cpp: the cache) and by whoever owns the
// thread (searcher2/engine.cpp, the data generator), between searches. Each thread searches on a
// board of its own (core/ keeps one per thread in varox 2's programs).
#pragma once
#include <atomic>
#include <cstdint>
#include "core/types.h"
#include "seam/limits.h"
#include "searcher2/nnue.h"
#include "searcher2/time.h"
#include "searcher2/tt.h"

namespace varox2 {

// History counters stay within +-HISTORY_LIMIT: every update moves a counter a fraction of
// the way to the limit (gravity), so old results fade as new ones come in.
inline constexpr int HISTORY_LIMIT = 16384;
using History                      = std::int16_t;
// [moving PieceCode][to-square] -> counter: the continuation history that follows one move.
using PieceToHistory = History[16][64];

// What one ply of the current line knows; the stack has STACK_GUARD entries before ply 0 so
// that looking two or four plies back needs no test.
struct StackEntry {
    Move            move;        // made from this ply; 0 for a null move or none yet
    PieceToHistory* followers;   // continuation history of that move
    int             static_eval; // NO_EVAL in check
    Move            killer[2];
    int             plies_from_null; // since the last null move in the line
};
inline constexpr int STACK_GUARD = 4;

// The bound of a root move's score.
enum : int { SCORE_EXACT = 0, SCORE_LOWER = 1, SCORE_UPPER = 2 };

// A root move with what its last search found: its own line, its score and how far it is to
// be trusted.
struct RootMove {
    Move         move;
    int          score;          // of its last search, -INFINITE before any
    int          previous_score; // of the iteration before: the centre of its window
    int          bound;          // of score: SCORE_EXACT, SCORE_LOWER or SCORE_UPPER
    int          seldepth;       // of the search that gave it its line
    std::int64_t tree_nodes;     // spent on it in the last iteration: the order of the others
    int          line_length;
    Move         line[MAX_LINE]; // the variation it stands on, line[0] == move
};

// The engine's settings that every search of the thread takes.
struct SearchSettings {
    int          multipv       = 1;    // lines searched and shown at once
    std::int64_t move_overhead = 40;   // ms kept back from every clock
    bool         use_network   = true; // the network evaluates, not the hand-written terms
    // The thinking lines tell the chances of a win, a draw and a loss (UCI_ShowWDL).
    bool show_wdl = false;
};

struct Worker;
// What the threads of one search share: the stop that the main thread gives them all, and the
// threads themselves, whose node counts the main thread adds up.
struct SearchGroup {
    std::atomic<bool> abort{false};
    Worker* const*    workers = nullptr;
    int               count   = 0;
};

// An entry of the pawn-structure cache: the pawn terms' score and the passed pawns of one pawn
// formation of both colours. white_key is the white pawns with bit 0 set, a square no pawn
// stands on, so that a wiped entry matches no formation.
struct PawnEntry {
    Bitboard white_key;
    Bitboard black_pawns;
    Bitboard passed; // of both colours
    int score; // packed (middle game, end game) of searcher2/eval_weights.h, White's less Black's
};
inline constexpr int PAWN_CACHE_BITS = 14;

struct Worker {
    // Who the thread is. The main thread alone looks at the clock and the node limit and
    // decides when the search stops; with `talks` it also polls the interface and reports.
    bool               main  = false;
    bool               talks = false;
    int                index = 0;       // among the threads of a search, 0 for the main thread
    const SearchGroup* group = nullptr; // nullptr: a search of one thread
    // The table the thread searches with: the engine's, shared by its threads, or one of the
    // thread's own (the data generator's). Set by the owner before the first search.
    TranspositionTable* table = nullptr;

    // Published at every poll, for the main thread's count of the group's nodes.
    std::atomic<std::int64_t> shared_nodes;
    // The last iteration this thread completed: its depth (0: none), score and line; what
    // the engine compares among the threads at the end.
    int  done_depth;
    int  done_score;
    int  done_length;
    Move done_line[MAX_LINE];

    // Counters and limits of the current search.
    const GoLimits* limits;
    SearchSettings  settings;
    std::int64_t    nodes;
    int             seldepth;
    int             root_depth;
    bool            stop;
    int             polls_until_check; // node entries until the next look at clock and poll
    std::int64_t    node_limit;        // 0: none
    std::int64_t    think_start;       // tick of the go, for the reports
    std::int64_t    clock_start;       // tick at which the clock started: go, or the ponder hit
    bool            pondering;
    TimeLimits      time;
    std::int64_t    last_currmove;   // tick of the last root move told to the interface
    int             null_verify_ply; // no null move for the side of a verification below it
    bool            null_moves;      // off in a mate search: a pass proves no mate

    // The endgame tables (searcher2/syzygy.cpp): the positions the search found in them
    // (written by the thread, read by the group's main thread), and whether they hold the root,
    // with the score of its result.
    std::atomic<std::int64_t> tbhits;
    bool                      root_in_tables;
    int                       root_table_score;

    // The line.
    StackEntry stack[MAX_LINE + STACK_GUARD + 1];
    HashKey    keys[MAX_LINE + 1]; // [ply] -> hash_key at that ply, [0] the game position
    ScoredMove lists[MAX_LINE + 1][MAX_MOVES];
    Move       pv[MAX_LINE + 1][MAX_LINE + 1]; // [ply] -> the variation from that ply
    int        pv_length[MAX_LINE + 1];        // [ply] -> ply index one past its variation

    // The root: its moves, best first, and the line searched now (MultiPV) among the
    // line_count ones asked for.
    RootMove root[MAX_MOVES];
    int      root_count;
    int      pv_index;
    int      line_count;

    // The network's accumulators along the line (with settings.use_network).
    AccumulatorStack network;

    // Move ordering.
    History        main_history[2][SQUARE_PAIRS]; // [side >> 3][move_squares]
    History        capture_history[16][64][8];    // [moving][to][captured type]
    Move           counter_move[16][64];          // [moving][to] of the move before
    PieceToHistory continuation[16][64];          // [moving][to] of the move before

    // The evaluation's cache (searcher2/eval.cpp), [a hash of the pawn sets].
    PawnEntry pawn_cache[1 << PAWN_CACHE_BITS];
};

} // namespace varox2

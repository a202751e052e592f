// Search driver: iterative deepening with aspiration windows, root search, the reports of the
// thinking lines and of the result.
#include "searcher/think.h"
#include <cstring>
#include "core/move.h"
#include "core/position.h"
#include "editions/edition.h"
#include "movegen/gen.h"
#include "searcher/draw.h"
#include "seam/limits.h"
#include "searcher/search.h"
#include "searcher/timer.h"
#include "searcher/tt.h"

namespace {

constexpr int WINDOW = 50;

int iteration  = 0;
int last_score = 0; // the last iteration's score inside its window
// The variation of the last line that was not a fail low: where the expected reply comes from.
Move best_line[MAX_PLY];
int  best_line_length = 0;

// One thinking line. marker < 0: the iteration failed low (the score is an upper bound);
// > 0: it failed high (a lower bound).
void report_line(int score, int marker) {
    if (marker >= 0 && pv_length[0] > 0) {
        best_line_length = pv_length[0];
        std::memcpy(best_line, pv_table[0], sizeof(Move) * std::size_t(best_line_length));
    }
    if (!limits.post || !report_printer)
        return;
    SearchReport report;
    report.depth      = iteration;
    report.seldepth   = 0;
    report.score      = score;
    report.bound      = marker;
    report.nodes      = nodes;
    report.elapsed_ms = current_tick() - search_start;
    // A fail low leaves the variation empty; it still stands on the move it failed with.
    report.pv_length = pv_length[0] > 0 ? pv_length[0] : pv_table[0][0] ? 1 : 0;
    std::memcpy(report.pv, pv_table[0], sizeof(Move) * std::size_t(report.pv_length));
    report.pv[0] = pv_table[0][0];
    report_printer(report);
}

// The reply the search expects to `best`, when it is a legal move after it; else 0.
Move expected_reply(Move best) {
    if (best_line_length < 2 || best_line[0] != best)
        return 0;
    const Move reply = best_line[1];
    ScoredMove list[MAX_MOVES];
    make_move(0, best);
    const ScoredMove* const end = gen_legal(list, 1);
    unmake_move(0, best);
    for (const ScoredMove* s = list; s != end; ++s)
        if (s->move == reply)
            return reply;
    return 0;
}

Move iterate();

// Keeps only the moves a UCI "go searchmoves" names, in their order; false when it names none.
bool confine_root_moves() {
    const GoLimits& go = limits.go;
    if (!go.given || go.search_move_count == 0)
        return false;
    int kept = 0;
    for (int i = 0; i < root_move_count; ++i)
        for (int k = 0; k < go.search_move_count; ++k)
            if (go.search_moves[k] == root_moves[i].move) {
                root_moves[kept++] = root_moves[i];
                break;
            }
    if (kept == 0)
        return false; // nothing was overwritten
    root_move_count = kept;
    return true;
}

SearchProgress progress() {
    return {iteration, nodes};
}

void new_game() {
    tt_clear();
    // The root order is what the last search left; a fresh program starts from the generator's.
    gen_root_moves();
}

} // namespace

const Engine faithful_engine = {
    .think          = think,
    .new_game       = new_game,
    .ponder_hit     = ponder_hit,
    .progress       = progress,
    .set_table_size = tt_init,
    .make_ready     = tt_make_ready,
    .free_table     = tt_free,
    // xboard's "setboard" starts a new game; UCI's "position" is answered alike.
    .position_set        = new_game,
    .table_max_mb        = TABLE_MAX_MB,
    .exact_table         = false,
    .options             = nullptr,
    .option_count        = 0,
    .use_default_options = nullptr,
    .mate_search         = false,
    .perft               = false,
};

SearchResult think() {
    best_line_length      = 0;
    last_score            = 0;
    nodes                 = 0;
    const bool restricted = confine_root_moves();
    const Move best       = iterate();
    const Move reply      = best ? expected_reply(best) : 0;
    // The root list belongs to the game position: every legal move again for the next search.
    if (restricted)
        gen_root_moves();
    return {best, reply, last_score, nodes, stop_search};
}

namespace {

Move iterate() {
    // Nothing to search; the nodes would never look at the clock.
    if (root_move_count == 0)
        return 0;

    // The table's pages and tags are seen to before the clock starts. The front ends have
    // done so already (after the last move, at a new game, at ping or isready) unless none
    // of these came since the table was sized, or commands since then used up the tags.
    tt_make_ready();
    allocate_time();
    // A position seen before, or a game near the fifty-move limit, makes the stored scores
    // unreliable (they may count a repetition or a draw that no longer applies).
    if (is_repetition(0, true) || fifty[0] > 90)
        tt_clear();
    else
        tt_age();

    iteration = 1;
    int alpha = -INFINITE;
    int beta  = INFINITE;
    int score = root_search(alpha, beta, 0);
    while (!stop_search) {
        if (score <= alpha) {
            report_line(score, -1);
            alpha = -INFINITE;
        } else if (score >= beta) {
            report_line(score, 1);
            beta = INFINITE;
        } else {
            alpha      = score - WINDOW;
            beta       = score + WINDOW;
            last_score = score;
            // Another iteration costs more than all before it: start it only in the first
            // half of the budget.
            if (current_tick() - search_start > time_budget / 2)
                break;
            if (++iteration > search_depth_limit())
                break;
            if (edition.mate_stop && score > MATE_BOUND)
                break;
        }
        score = root_search(alpha, beta, iteration - 1);
    }
    return root_moves[0].move;
}

} // namespace

int root_search(int alpha, int beta, int depth) {
    pv_length[0] = 0;
    ply_key[0]   = hash_key;
    list_end[0]  = move_stack;
    for (int i = 0; i < root_move_count; ++i) {
        const Move m = root_moves[i].move;
        make_move(0, m);
        ++nodes;
        pv_length[1] = 1;
        const int value =
            depth > 0 ? -search(-beta, -alpha, depth - 1, 1) : -quiesce(-beta, -alpha, 1);
        unmake_move(0, m);
        if (stop_search)
            return 0;
        if (value > alpha) {
            // The best move so far goes first: it is the answer if time runs out, and the
            // first move tried by the next iteration.
            const ScoredMove best = root_moves[i];
            std::memmove(root_moves + 1, root_moves, sizeof(ScoredMove) * i);
            root_moves[0] = best;
            update_pv(0, m);
            if (value >= beta)
                return value;
            report_line(value, 0);
            alpha = value;
        }
    }
    return alpha;
}

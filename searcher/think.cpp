// Search driver: iterative deepening with aspiration windows, root search, thinking lines.
#include "searcher/think.h"
#include <cstdio>
#include <cstring>
#include "core/move.h"
#include "core/position.h"
#include "core/text.h"
#include "editions/edition.h"
#include "movegen/gen.h"
#include "searcher/draw.h"
#include "searcher/limits.h"
#include "searcher/search.h"
#include "searcher/timer.h"
#include "searcher/tt.h"

int iteration  = 0;
int last_score = 0;

void (*thinking_printer)(int score, int marker) = print_thinking;

namespace {
constexpr int WINDOW = 50;
}

Move think() {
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

    last_score = 0;
    nodes      = 0;
    iteration  = 1;
    int alpha  = -INFINITE;
    int beta   = INFINITE;
    int score  = root_search(alpha, beta, 0);
    while (!stop_search) {
        if (score <= alpha) {
            thinking_printer(score, -1);
            alpha = -INFINITE;
        } else if (score >= beta) {
            thinking_printer(score, 1);
            beta = INFINITE;
        } else {
            alpha      = score - WINDOW;
            beta       = score + WINDOW;
            last_score = score;
            // Another iteration costs more than all before it: start it only in the first
            // half of the budget.
            if (current_tick() - search_start > time_budget / 2)
                break;
            if (++iteration > depth_limit)
                break;
            if (edition.mate_stop && score > MATE_BOUND)
                break;
        }
        score = root_search(alpha, beta, iteration - 1);
    }
    return root_moves[0].move;
}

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
            thinking_printer(value, 0);
            alpha = value;
        }
    }
    return alpha;
}

void print_thinking(int score, int marker) {
    if (!post_thinking)
        return;
    const long long elapsed    = current_tick() - search_start;
    const long long shown_time = edition.time_in_ms ? elapsed : (elapsed + 5) / 10;
    // Mates print as 32767 minus the plies to mate, the convention interfaces recognise.
    const int         shown  = score > MATE_BOUND    ? score + 1767
                               : score < -MATE_BOUND ? score - 1767
                                                     : score;
    const char* const suffix = marker < 0 ? "?" : marker > 0 ? "!" : "";

    // Up to 64 moves of at most 6 characters each, and the numbers in front.
    char line[512];
    int  n = std::snprintf(line, sizeof line, "%d %d %lld %lld %s%s", iteration, shown, shown_time,
                           static_cast<long long>(nodes), move_to_text(pv_table[0][0]), suffix);
    for (int i = 1; i < pv_length[0] && n < int(sizeof line); ++i)
        n += std::snprintf(line + n, sizeof line - n, " %s", move_to_text(pv_table[0][i]));
    print_line("%s", line);
}

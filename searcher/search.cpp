// Alpha-beta and quiescence search, with the per-ply arrays they share.
#include "searcher/search.h"
#include <cstring>
#include "core/attacks.h"
#include "core/move.h"
#include "core/position.h"
#include "eval/eval.h"
#include "movegen/gen.h"
#include "searcher/draw.h"
#include "searcher/order.h"
#include "searcher/timer.h"
#include "searcher/tt.h"

std::int64_t nodes = 0;
ScoredMove*  list_end[MAX_PLY];
int          pv_length[MAX_PLY + 1];
Move         pv_table[MAX_PLY][MAX_PLY];
// MAX_MOVES a ply holds the deepest line there is, so the lists need no overflow test.
ScoredMove move_stack[MAX_PLY * MAX_MOVES];

void update_pv(int ply, Move m) {
    pv_table[ply][0] = m;
    const int n      = pv_length[ply + 1];
    pv_length[ply]   = n;
    if (n > ply + 1)
        std::memcpy(&pv_table[ply][1], &pv_table[ply + 1][0], sizeof(Move) * (n - ply - 1));
}

int search(int alpha, int beta, int depth, int ply) {
    if (out_of_time(nodes))
        return 0;
    ply_key[ply] = hash_key;
    if (node_is_draw(ply))
        return 0;

    // 1. Transposition table: a deep enough entry, or a proven win, may settle the node.
    Move    hash_move = 0;
    TTProbe entry;
    if (tt_probe(ply, entry)) {
        if (entry.depth >= depth || (entry.score > MATE_BOUND && entry.bound != BOUND_UPPER)) {
            switch (entry.bound) {
            case BOUND_LOWER:
                if (entry.score >= beta)
                    return entry.score;
                break;
            case BOUND_UPPER:
                if (entry.score <= alpha)
                    return entry.score;
                break;
            case BOUND_EXACT:
                if (alpha < entry.score && entry.score < beta && entry.move) {
                    pv_table[ply][0] = entry.move;
                    pv_length[ply]   = ply + 1;
                }
                return entry.score;
            default:
                break;
            }
        }
        hash_move = entry.move;
    }

    // 2. Generation: an empty list is mate or stalemate.
    ScoredMove* const first = list_end[ply - 1];
    ScoredMove*       end;
    if (in_check()) {
        end = gen_evasions(first, ply);
        if (end == first)
            return ply - MATE;
    } else {
        end = gen_quiet(ply, gen_captures(first, ply));
        if (end == first)
            return 0;
    }

    // 3. Ordering scores: hash move, captures by their estimate, killers, then history.
    const Move                 killer1 = killer[ply][0];
    const Move                 killer2 = killer[ply][1];
    const std::uint32_t* const history = history_table[side_to_move >> 3];
    for (ScoredMove* p = first; p < end; ++p) {
        const Move m = p->move;
        int        score;
        if (!move_is_quiet(m))
            score = capture_gain(m);
        else if (m == killer1)
            score = KILLER1_SCORE;
        else if (m == killer2)
            score = KILLER2_SCORE;
        else
            score = int(history[move_squares(m)]);
        p->score = m == hash_move ? HASH_MOVE_SCORE : score;
    }
    list_end[ply] = end;

    // 4. The moves, one ply shallower each. The sort passes run only as the loop reaches
    // them: most nodes cut off after one or two moves, and the order comes out the same.
    Move best    = 0;
    bool sorting = true;
    for (ScoredMove* p = first; p < end; ++p) {
        if (sorting)
            sorting = p - first < SORT_PASSES && sort_pass(p, end);
        const Move m = p->move;
        make_move(ply, m);
        ++nodes;
        pv_length[ply + 1] = ply + 1;
        int value;
        if (ply + 1 >= MAX_PLY) {
            value = alpha;
        } else if (depth <= 0) {
            value = -quiesce(-beta, -alpha, ply + 1);
        } else {
            // The child probes the table first thing; its bucket is usually not in cache.
            tt_prefetch();
            value = -search(-beta, -alpha, depth - 1, ply + 1);
        }
        unmake_move(ply, m);
        if (stop_search)
            return 0;
        if (value > alpha) {
            if (value >= beta) {
                tt_store(m, ply, depth, BOUND_LOWER, value);
                remember_good_move(m, depth, ply);
                return value;
            }
            update_pv(ply, m);
            best  = m;
            alpha = value;
        }
    }
    tt_store(best, ply, depth, best ? BOUND_EXACT : BOUND_UPPER, alpha);
    if (best)
        remember_good_move(best, depth, ply);
    return alpha;
}

int quiesce(int alpha, int beta, int ply) {
    if (out_of_time(nodes))
        return 0;

    // Stand pat, in check too: the side to move may decline every capture.
    const int stand_pat = evaluate();
    if (stand_pat > alpha) {
        if (stand_pat >= beta)
            return stand_pat;
        alpha = stand_pat;
    }

    ScoredMove* const first = list_end[ply - 1];
    ScoredMove*       end;
    if (in_check()) {
        end = gen_evasions(first, ply);
        if (end == first)
            return ply - MATE;
    } else {
        end = gen_captures(first, ply);
        if (end == first)
            return stand_pat;
    }

    // Drop the moves that lose material on the spot, and bring each new best gain to the
    // front: a cheap ordering that needs no sort.
    int best_gain = 0;
    for (ScoredMove* p = first; p < end;) {
        const int gain = capture_gain(p->move);
        if (gain < 0) {
            *p = *--end;
            continue;
        }
        if (gain > best_gain) {
            best_gain          = gain;
            const ScoredMove t = *p;
            std::memmove(first + 1, first, sizeof(ScoredMove) * (p - first));
            *first = t;
        }
        ++p;
    }
    list_end[ply] = end;

    for (ScoredMove* p = first; p < end; ++p) {
        const Move m = p->move;
        make_move(ply, m);
        ++nodes;
        pv_length[ply + 1] = ply + 1;
        const int value    = ply + 1 >= MAX_PLY ? alpha : -quiesce(-beta, -alpha, ply + 1);
        unmake_move(ply, m);
        if (stop_search)
            return 0;
        if (value > alpha) {
            if (value >= beta)
                return value;
            update_pv(ply, m);
            alpha = value;
        }
    }
    return alpha;
}

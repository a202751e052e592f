// varox 2's search: iterative deepening with aspiration windows over a principal-variation
// alpha-beta search with its pruning, reductions and extensions, and the quiescence search.
#include "searcher2/search.h"
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include "core/attacks.h"
#include "core/history.h"
#include "core/move.h"
#include "core/position.h"
#include "movegen/gen.h"
#include "searcher/draw.h"
#include "seam/report.h"
#include "searcher/timer.h"
#include "searcher2/endings.h"
#include "searcher2/eval.h"
#include "searcher2/nnue.h"
#include "searcher2/see.h"
#include "searcher2/syzygy.h"
#include "searcher2/tt.h"
#include "searcher2/wdl.h"

namespace varox2 {

namespace {

// ---- Tunable numbers ----------------------------------------------------------------------

// Aspiration windows from this iteration on, this wide on each side at first.
constexpr int ASPIRATION_DEPTH = 4;
constexpr int ASPIRATION_DELTA = 25;
// Reverse futility: a static evaluation this far above beta per ply left stands.
constexpr int RFP_DEPTH  = 8;
constexpr int RFP_MARGIN = 80;
// Null move: R = base + depth / divisor + (eval - beta) / eval divisor (at most 3 more).
constexpr int NULL_MIN_DEPTH     = 3;
constexpr int NULL_BASE_R        = 3;
constexpr int NULL_DEPTH_DIVISOR = 3;
constexpr int NULL_EVAL_DIVISOR  = 200;
// From this depth a null-move cutoff is confirmed by a search without null moves for the
// side that passed, against zugzwang.
constexpr int NULL_VERIFY_DEPTH = 12;
// Late-move reductions: 0.75 + ln(depth) * ln(move number) / 2.25 plies.
constexpr double LMR_BASE    = 0.75;
constexpr double LMR_DIVISOR = 2.25;
// A quiet move's history in these units takes one ply off or puts one on its reduction.
constexpr int LMR_HISTORY_UNIT = 8192;
// Move-count pruning: quiet moves after (base + depth^2) / (2 - improving) are not tried.
constexpr int LMP_BASE = 3;
// A quiet move that gives check is ordered as if its histories were this much higher: the
// mating move of a short mate is a quiet check, and move-count pruning keeps only the first
// few quiet moves of a shallow node.
constexpr int CHECK_BONUS = 16384;
// Against a lone king, nodes with this many plies left are searched without reductions or
// shallow pruning: the mates there run through quiet moves and every reply of the king.
constexpr int LONE_KING_DEPTH = 5;
// Under a clock a mate in this many times its plies of iterations is taken as the shortest:
// the selective search may find a longer mate before a shorter one.
constexpr int MATE_SETTLED_FACTOR = 2;
// Futility: a quiet move at a reduced depth below this, whose node's static evaluation plus
// base + per depth does not reach alpha, is not tried.
constexpr int FUTILITY_DEPTH     = 8;
constexpr int FUTILITY_BASE      = 100;
constexpr int FUTILITY_PER_DEPTH = 120;
// History pruning: a quiet move whose continuation history is below -margin * depth.
constexpr int HISTORY_PRUNE_DEPTH  = 4;
constexpr int HISTORY_PRUNE_MARGIN = 3000;
// SEE pruning: quiet moves losing more than margin * depth^2, captures more than margin * depth.
constexpr int SEE_QUIET_MARGIN   = 30;
constexpr int SEE_CAPTURE_MARGIN = 100;
// Quiescence: a capture that cannot lift the static evaluation by its victim plus this
// margin up to alpha is not tried.
constexpr int QS_DELTA_MARGIN = 200;
// History bonus of a cutoff at depth d: min(d * per depth - base, max).
constexpr int HISTORY_BONUS_PER_DEPTH = 200;
constexpr int HISTORY_BONUS_BASE      = 100;
constexpr int HISTORY_BONUS_MAX       = 1600;
// Table cutoffs are not trusted this near the fifty-move rule: the stored scores do not see it.
constexpr int FIFTY_TRUST = 90;

// A result of the endgame tables is kept in the table as though searched this much deeper.
constexpr int TABLE_DEPTH_BONUS = 6;

// Node entries between two looks at the clock and the front end's poll.
constexpr int POLL_INTERVAL = 1024;
// A forced move under a clock gets this long: enough for a true score and a reply to ponder.
constexpr std::int64_t FORCED_MOVE_MS = 10;
// The root moves are told as they are taken up only after this long, and at most this often.
constexpr std::int64_t CURRMOVE_AFTER_MS = 1000;
constexpr std::int64_t CURRMOVE_EVERY_MS = 250;
// Window failures are reported only this long after the start: before, they come too fast
// to be of use.
constexpr std::int64_t REPORT_BOUND_MS = 1000;
// The number of tried moves remembered at one node for the history maluses.
constexpr int TRIED_QUIETS   = 64;
constexpr int TRIED_CAPTURES = 32;

// ---- Move ordering bands ------------------------------------------------------------------

// The table move first; captures that do not lose material; killers and the counter move;
// quiet moves by their histories; captures that lose material; under-promotions.
constexpr int TT_MOVE_SCORE   = 1 << 30;
constexpr int GOOD_CAPTURE    = 1 << 28;
constexpr int KILLER_SCORE    = 1 << 27;
constexpr int BAD_CAPTURE     = -(1 << 28);
constexpr int UNDER_PROMOTION = -(1 << 29);

// ---- Late-move reduction table ------------------------------------------------------------

// Natural logarithm for the compiler: x = m * 2^k with m in [1, 2), and the atanh series.
constexpr double log_of(double x) {
    int k = 0;
    for (; x >= 2; x /= 2)
        ++k;
    const double y = (x - 1) / (x + 1), y2 = y * y;
    double       sum = 0, term = y;
    for (int n = 1; n < 60; n += 2, term *= y2)
        sum += term / n;
    return 2 * sum + k * 0.6931471805599453;
}
static_assert(log_of(1) == 0 && log_of(8) > 2.0794 && log_of(8) < 2.0795);

// [depth][move number] -> reduction in 1024ths of a ply.
constexpr auto lmr_table = [] {
    std::array<std::array<int, 64>, 64> t{};
    for (int d = 1; d < 64; ++d)
        for (int m = 1; m < 64; ++m)
            t[d][m] = int(1024 * (LMR_BASE + log_of(d) * log_of(m) / LMR_DIVISOR));
    return t;
}();

int reduction(int depth, int move_number, bool improving) {
    const int r = lmr_table[std::min(depth, 63)][std::min(move_number, 63)];
    // A node whose evaluation falls since two plies ago is less promising.
    return r + (!improving && r > 1024 ? 1024 : 0);
}

// ---- Histories ----------------------------------------------------------------------------

int history_bonus(int depth) {
    return std::min(HISTORY_BONUS_PER_DEPTH * depth - HISTORY_BONUS_BASE, HISTORY_BONUS_MAX);
}

// Moves the counter towards +-HISTORY_LIMIT by bonus, the less the nearer it already is.
void apply_gravity(History& h, int bonus) {
    h = History(h + bonus - h * std::abs(bonus) / HISTORY_LIMIT);
}

int captured_type(Move m) {
    return move_captured(m) & TYPE;
}

// The continuation histories of a quiet move after the moves one and two plies before.
int continuation_score(const StackEntry* ss, Move m) {
    const int p = move_moving(m), to = move_to(m);
    return (*ss[-1].followers)[p][to] + (*ss[-2].followers)[p][to];
}

int quiet_score(const Worker& w, const StackEntry* ss, Move m) {
    const int p = move_moving(m), to = move_to(m);
    return w.main_history[side_to_move >> 3][move_squares(m)] + continuation_score(ss, m) +
           (*ss[-4].followers)[p][to];
}

void update_quiet(Worker& w, StackEntry* ss, Move m, int bonus) {
    const int p = move_moving(m), to = move_to(m);
    apply_gravity(w.main_history[side_to_move >> 3][move_squares(m)], bonus);
    apply_gravity((*ss[-1].followers)[p][to], bonus);
    apply_gravity((*ss[-2].followers)[p][to], bonus);
    apply_gravity((*ss[-4].followers)[p][to], bonus);
}

void update_capture(Worker& w, Move m, int bonus) {
    apply_gravity(w.capture_history[move_moving(m)][move_to(m)][captured_type(m)], bonus);
}

// After a cutoff by `best`: it gains, the moves tried before it lose.
void update_cutoff_stats(Worker& w, StackEntry* ss, Move best, int depth, const Move* quiets,
                         int quiet_count, const Move* captures, int capture_count) {
    const int bonus = history_bonus(depth);
    if (move_is_quiet(best)) {
        update_quiet(w, ss, best, bonus);
        for (int i = 0; i < quiet_count; ++i)
            update_quiet(w, ss, quiets[i], -bonus);
        if (ss->killer[0] != best) {
            ss->killer[1] = ss->killer[0];
            ss->killer[0] = best;
        }
        if (const Move previous = ss[-1].move)
            w.counter_move[move_moving(previous)][move_to(previous)] = best;
    } else {
        update_capture(w, best, bonus);
    }
    for (int i = 0; i < capture_count; ++i)
        update_capture(w, captures[i], -bonus);
}

// ---- Move lists ---------------------------------------------------------------------------

// Scores a node's list. Quiet moves other than the killers and the counter move only get
// UNSCORED_QUIET here: their histories are looked up when the picker reaches them, which most
// nodes, cut off by an earlier move, never do.
constexpr int UNSCORED_QUIET = KILLER_SCORE - 1;

void score_moves(const Worker& w, const StackEntry* ss, ScoredMove* first, ScoredMove* end,
                 Move tt_move16, Move counter) {
    for (ScoredMove* s = first; s != end; ++s) {
        const Move m = s->move;
        if (tt_move16 && move_text_fields(m) == tt_move16) {
            s->score = TT_MOVE_SCORE;
        } else if (!move_is_quiet(m)) {
            const int promotion = move_promotion(m);
            const int victim    = piece_value[move_captured(m)];
            if (promotion && promotion != QUEEN)
                s->score = UNDER_PROMOTION + victim;
            else
                s->score = GOOD_CAPTURE + 16 * (victim + (promotion ? piece_value[QUEEN] : 0)) +
                           w.capture_history[move_moving(m)][move_to(m)][captured_type(m)] / 8;
        } else if (m == ss->killer[0]) {
            s->score = KILLER_SCORE + 2;
        } else if (m == ss->killer[1]) {
            s->score = KILLER_SCORE + 1;
        } else if (m == counter) {
            s->score = KILLER_SCORE;
        } else {
            s->score = UNSCORED_QUIET;
        }
    }
}

// The squares from which a man of each kind (PieceCode & TYPE) of the side to move attacks
// the other king: a quiet move to one of them gives check (uncovered checks aside).
struct CheckSquares {
    Bitboard by_type[8];
};

CheckSquares check_squares() {
    const Square   king     = side_to_move ? white_king_sq : black_king_sq;
    const Bitboard occupied = piece_sets[WHITE] | piece_sets[BLACK];
    CheckSquares   c{};
    c.by_type[PAWN]   = side_to_move ? white_pawn_attacks[king] : black_pawn_attacks[king];
    c.by_type[KNIGHT] = knight_attacks[king];
    c.by_type[BISHOP] = bishop_attacks_on(king, occupied);
    c.by_type[ROOK]   = rook_attacks_on(king, occupied);
    c.by_type[QUEEN]  = c.by_type[BISHOP] | c.by_type[ROOK];
    return c;
}

// Hands out the moves of a list best first, choosing each one when it is needed: most nodes
// cut off after a move or two. With `sort_losing_captures`, a capture found to lose material
// when its turn comes goes back among the losing captures, after the quiet moves.
class Picker {
  public:
    Picker(const Worker& w, const StackEntry* ss, ScoredMove* first, ScoredMove* end,
           bool sort_losing_captures)
        : w_(w), ss_(ss), next_(first), end_(end), see_check_(sort_losing_captures) {}

    const ScoredMove* next() {
        if (sorted_)
            return next_ != end_ ? next_++ : nullptr;
        for (;;) {
            if (next_ == end_)
                return nullptr;
            ScoredMove* best = next_;
            for (ScoredMove* s = next_ + 1; s != end_; ++s)
                if (s->score > best->score)
                    best = s;
            std::swap(*best, *next_);
            if (next_->score == UNSCORED_QUIET) {
                // Only quiet moves, losing captures and under-promotions are left: score the
                // quiet moves and sort the rest once, instead of a search for each pick.
                const CheckSquares checks = check_squares();
                for (ScoredMove* s = next_; s != end_; ++s)
                    if (s->score == UNSCORED_QUIET)
                        s->score =
                            quiet_score(w_, ss_, s->move) +
                            (checks.by_type[move_moving(s->move) & TYPE] & bit(move_to(s->move))
                                 ? CHECK_BONUS
                                 : 0);
                for (ScoredMove* s = next_ + 1; s < end_; ++s) {
                    const ScoredMove t = *s;
                    ScoredMove*      q = s;
                    for (; q > next_ && q[-1].score < t.score; --q)
                        *q = q[-1];
                    *q = t;
                }
                sorted_ = true;
                return next_++;
            }
            if (see_check_ && next_->score >= GOOD_CAPTURE && next_->score < TT_MOVE_SCORE &&
                !see_ge(next_->move, 0)) {
                next_->score += BAD_CAPTURE - GOOD_CAPTURE;
                continue;
            }
            return next_++;
        }
    }

  private:
    const Worker&     w_;
    const StackEntry* ss_;
    ScoredMove*       next_;
    ScoredMove*       end_;
    bool              see_check_;
    bool              sorted_ = false;
};

// ---- Node helpers -------------------------------------------------------------------------

// Whether a side has its king alone: the mates of such positions run through quiet moves of
// the stronger side and every reply of the king, which the reductions and the shallow pruning
// would put off for many plies; and the lines are narrow enough to be searched in full.
bool lone_king() {
    return piece_count[WHITE_PIECES] + piece_count[PAWN] == 0 ||
           piece_count[BLACK_PIECES] + piece_count[BLACK | PAWN] == 0;
}

std::int64_t elapsed(std::int64_t since) {
    return current_tick() - since;
}

// The nodes of the whole search: this thread's, and the others' as they last told them.
std::int64_t group_nodes(const Worker& w) {
    std::int64_t total = w.nodes;
    if (w.group)
        for (int i = 0; i < w.group->count; ++i)
            if (w.group->workers[i] != &w)
                total += w.group->workers[i]->shared_nodes.load(std::memory_order_relaxed);
    return total;
}

// The positions all threads of the search found in the endgame tables.
std::int64_t group_tbhits(const Worker& w) {
    if (!w.group)
        return w.tbhits.load(std::memory_order_relaxed);
    std::int64_t total = 0;
    for (int i = 0; i < w.group->count; ++i)
        total += w.group->workers[i]->tbhits.load(std::memory_order_relaxed);
    return total;
}

// Counts a node entry; every POLL_INTERVAL entries the thread tells its count and hears
// whether the main thread stopped the search, and the main thread looks at the clock and, if
// it talks, lets the front end poll. True once the search must stop.
bool should_stop(Worker& w) {
    // The first iteration always completes, also under a node limit: it is quick, and gives a
    // move better than a guess. A search of one thread stops at the limit exactly.
    if (w.node_limit && w.nodes >= w.node_limit && w.root_depth > 1 && !w.group)
        w.stop = true;
    if (--w.polls_until_check > 0)
        return w.stop;
    w.polls_until_check = POLL_INTERVAL;
    w.shared_nodes.store(w.nodes, std::memory_order_relaxed);
    if (w.group && w.group->abort.load(std::memory_order_relaxed))
        w.stop = true;
    if (!w.main)
        return w.stop;
    if (w.talks && interface_check && interface_check())
        w.stop = true;
    if (w.time.timed && !w.pondering && w.root_depth > 1 && elapsed(w.clock_start) >= w.time.hard)
        w.stop = true;
    if (w.node_limit && w.group && w.root_depth > 1 && group_nodes(w) >= w.node_limit)
        w.stop = true;
    return w.stop;
}

// Repetition (an earlier position of the line, or two of the game before it), the
// fifty-move rule (unless mated), or material with which no mate is possible.
bool is_draw(const Worker& w, int ply, const StackEntry* ss) {
    const int f = fifty[ply];
    if (f >= 100) {
        if (!in_check())
            return true;
        ScoredMove evasions[MAX_MOVES];
        return gen_evasions(evasions, ply) != evasions;
    }
    // Positions before the last capture, pawn move or null move cannot come again.
    const int span        = std::min(f, ss->plies_from_null);
    bool      seen_before = false;
    for (int d = 4; d <= span; d += 2) {
        const int q = ply - d;
        HashKey   key;
        if (q >= 0) {
            key = w.keys[q];
        } else {
            const int at = history_count + q;
            if (at < 0)
                break;
            key = game_history[at].key;
        }
        if (key != hash_key)
            continue;
        // Inside the line one repetition is enough; the game's own positions (the root
        // among them) must stand twice, as the rule wants.
        if (q > 0 || seen_before)
            return true;
        seen_before = true;
    }
    // Where neither side can force a mate one may still be possible (a king walled in by its
    // own men): only the endings where none is are dead.
    return mating_material() == 0 && mate_is_impossible();
}

void update_pv(Worker& w, int ply, Move m) {
    w.pv[ply][ply]  = m;
    const int child = ply + 1;
    const int end   = std::max(w.pv_length[child], child);
    for (int i = child; i < end; ++i)
        w.pv[ply][i] = w.pv[child][i];
    w.pv_length[ply] = end;
}

// The key after move m, near enough to fetch the child's table bucket while the move is
// made: castling rights and en-passant squares are left out.
HashKey key_after(Move m) {
    const int p = move_moving(m), to = move_to(m), c = move_captured(m);
    HashKey   key = hash_key ^ side_key ^ zobrist[p][move_from(m)] ^ zobrist[p][to];
    if (c && move_kind(m) != EN_PASSANT)
        key ^= zobrist[c][to];
    return key;
}

// The static evaluation of the position at the line's end, by the network or by the
// hand-written terms.
int position_eval(Worker& w) {
    int known;
    if (known_ending(known))
        return known;
    const int eval = w.settings.use_network ? nnue_evaluate(w.network, side_to_move) : evaluate(w);
    // Below the endgame tables' band and the mates, whatever the network says.
    return std::clamp(eval, -EVAL_LIMIT, EVAL_LIMIT);
}

// ---- Making moves -------------------------------------------------------------------------

// The one place where the search makes a move: the child's table bucket fetched, the move
// played, counted, the network's accumulators told, and the stack entries of the node and its
// child set up.
void do_move(Worker& w, StackEntry* ss, int ply, Move m) {
    w.table->prefetch(key_after(m));
    make_move(ply, m);
    ++w.nodes;
    if (w.settings.use_network)
        nnue_push(w.network, m);
    ss->move              = m;
    ss->followers         = &w.continuation[move_moving(m)][move_to(m)];
    ss[1].plies_from_null = ss->plies_from_null + 1;
}

void undo_move(Worker& w, int ply, Move m) {
    unmake_move(ply, m);
    if (w.settings.use_network)
        nnue_pop(w.network);
}

// The turn passed without a move, for the null-move test.
void do_null_move(Worker& w, StackEntry* ss, int ply) {
    ss->move              = 0;
    ss->followers         = &w.continuation[0][0];
    ss[1].plies_from_null = 0;
    w.table->prefetch(hash_key ^ side_key ^ castle_ep_key[ep_square[ply]]);
    make_null_move(ply);
    ++w.nodes;
    if (w.settings.use_network)
        nnue_push(w.network, 0);
}

void undo_null_move(Worker& w, int ply) {
    unmake_null_move(ply);
    if (w.settings.use_network)
        nnue_pop(w.network);
}

// ---- Quiescence ---------------------------------------------------------------------------

template <bool PV> int qsearch(Worker& w, int alpha, int beta, int ply) {
    if (PV)
        w.pv_length[ply] = ply;
    if (should_stop(w))
        return 0;
    if (PV && ply > w.seldepth)
        w.seldepth = ply;
    const bool checked = in_check();
    if (ply >= MAX_LINE - 1)
        return checked ? 0 : position_eval(w);

    // 1. Table: any stored result is at least as deep as this node.
    TTHit      hit{};
    const bool tt_hit = w.table->probe(ply, hit);
    if (!PV && tt_hit && (hit.bound & (hit.score >= beta ? BOUND_LOWER : BOUND_UPPER)))
        return hit.score;

    // 2. Stand pat: out of check the side to move may decline every capture.
    int best_score, static_eval;
    if (checked) {
        static_eval = NO_EVAL;
        best_score  = -INFINITE;
    } else {
        static_eval = tt_hit && hit.eval != NO_EVAL ? hit.eval : position_eval(w);
        best_score  = static_eval;
        if (tt_hit && (hit.bound & (hit.score > best_score ? BOUND_LOWER : BOUND_UPPER)))
            best_score = hit.score;
        if (best_score >= beta) {
            if (!tt_hit)
                w.table->store(ply, 0, best_score, static_eval, 0, BOUND_LOWER);
            return best_score;
        }
        alpha = std::max(alpha, best_score);
    }

    // 3. Captures (every evasion in check).
    ScoredMove* const first = w.lists[ply];
    ScoredMove* const end   = checked ? gen_evasions(first, ply) : gen_captures(first, ply);
    if (end == first)
        return checked ? ply - MATE : best_score;
    StackEntry* const ss = &w.stack[ply + STACK_GUARD];
    score_moves(w, ss, first, end, tt_hit ? hit.move16 : 0, 0);

    Move   best_move = 0;
    Picker picker(w, ss, first, end, false);
    while (const ScoredMove* s = picker.next()) {
        const Move m = s->move;
        if (!checked) {
            // 4. Delta pruning, then captures that lose material.
            const int reach = static_eval + piece_value[move_captured(m)] + QS_DELTA_MARGIN;
            if (!move_promotion(m) && reach <= alpha) {
                best_score = std::max(best_score, reach);
                continue;
            }
            if (!see_ge(m, 0))
                continue;
        }
        do_move(w, ss, ply, m);
        const int value = -qsearch<PV>(w, -beta, -alpha, ply + 1);
        undo_move(w, ply, m);
        if (w.stop)
            return 0;
        if (value > best_score) {
            best_score = value;
            if (value > alpha) {
                best_move = m;
                if (PV)
                    update_pv(w, ply, m);
                if (value >= beta)
                    break;
                alpha = value;
            }
        }
    }
    w.table->store(ply, best_move, best_score, static_eval, 0,
                   best_score >= beta ? BOUND_LOWER : BOUND_UPPER);
    return best_score;
}

// ---- Alpha-beta ---------------------------------------------------------------------------

template <bool PV> int search(Worker& w, int alpha, int beta, int depth, int ply, bool cut_node) {
    if (depth <= 0)
        return qsearch<PV>(w, alpha, beta, ply);
    StackEntry* const ss = &w.stack[ply + STACK_GUARD];
    if (PV)
        w.pv_length[ply] = ply;
    if (should_stop(w))
        return 0;
    if (PV && ply > w.seldepth)
        w.seldepth = ply;
    w.keys[ply] = hash_key;

    // 1. Draws, and the end of the line's arrays.
    const bool checked = in_check();
    if (is_draw(w, ply, ss))
        return 0;
    if (ply >= MAX_LINE - 1)
        return checked ? 0 : position_eval(w);

    // 2. Mate-distance pruning: no line from here beats a mate nearer the root.
    alpha = std::max(alpha, ply - MATE);
    beta  = std::min(beta, MATE - ply - 1);
    if (alpha >= beta)
        return alpha;

    // 3. Table: a deep enough bound settles a node off the principal variation.
    TTHit      hit{};
    const bool tt_hit  = w.table->probe(ply, hit);
    const Move tt_move = tt_hit ? hit.move16 : 0;
    if (!PV && tt_hit && hit.depth >= depth && fifty[ply] < FIFTY_TRUST &&
        (hit.bound & (hit.score >= beta ? BOUND_LOWER : BOUND_UPPER)))
        return hit.score;

    // 3b. Endgame tables, right after a capture or a pawn move with few enough men: a result
    // that bounds the window settles the node, and the table keeps it; otherwise it bounds
    // what the moves may score.
    int table_floor = -INFINITE, table_ceiling = INFINITE;
    if (table_node(ply, depth)) {
        int value, bound;
        if (probe_node(w, ply, value, bound)) {
            if (bound == BOUND_EXACT || (bound == BOUND_LOWER ? value >= beta : value <= alpha)) {
                w.table->store(ply, 0, value, NO_EVAL,
                               std::min(depth + TABLE_DEPTH_BONUS, MAX_LINE - 1), bound);
                return value;
            }
            if (bound == BOUND_LOWER) {
                table_floor = value;
                alpha       = std::max(alpha, value);
            } else {
                table_ceiling = value;
            }
        }
    }

    // 4. Static evaluation; a table bound on the side it points to improves it.
    int eval;
    if (checked) {
        ss->static_eval = eval = NO_EVAL;
    } else {
        ss->static_eval = tt_hit && hit.eval != NO_EVAL ? hit.eval : position_eval(w);
        eval            = ss->static_eval;
        if (tt_hit && (hit.bound & (hit.score > eval ? BOUND_LOWER : BOUND_UPPER)))
            eval = hit.score;
    }
    // Better than two plies ago (or four, when that ply was in check).
    const bool improving =
        !checked && (ss[-2].static_eval != NO_EVAL
                         ? ss->static_eval > ss[-2].static_eval
                         : ss[-4].static_eval == NO_EVAL || ss->static_eval > ss[-4].static_eval);
    ss[2].killer[0] = ss[2].killer[1] = 0;
    // With pawns alone zugzwang is common: the pruning that assumes a move helps stays off.
    const bool has_pieces = piece_count[side_to_move ? BLACK_PIECES : WHITE_PIECES] > 0;
    // Near the leaves of a lone king's ending: every move, in full.
    const bool lone_king_node = depth <= LONE_KING_DEPTH && lone_king();

    // 5. Reverse futility: far enough above beta, the opponent will not get back. Not where
    // beta is a mate against the side to move: no evaluation says that a mate is escaped.
    if (!PV && !checked && depth <= RFP_DEPTH && eval - RFP_MARGIN * (depth - improving) >= beta &&
        eval < MATE_BOUND && beta > -MATE_BOUND && !lone_king_node)
        return eval;

    // 6. Null move: if passing still holds beta, a real move will.
    if (!PV && !checked && w.null_moves && ss[-1].move && depth >= NULL_MIN_DEPTH && eval >= beta &&
        ss->static_eval >= beta && has_pieces && beta > -MATE_BOUND && ply >= w.null_verify_ply) {
        const int r = NULL_BASE_R + depth / NULL_DEPTH_DIVISOR +
                      std::min((eval - beta) / NULL_EVAL_DIVISOR, 3);
        do_null_move(w, ss, ply);
        int value = -search<false>(w, -beta, -beta + 1, depth - r, ply + 1, !cut_node);
        undo_null_move(w, ply);
        if (w.stop)
            return 0;
        if (value >= beta) {
            // A mate (or a table's win) found after passing proves nothing about the real moves.
            if (value >= TABLE_BOUND)
                value = beta;
            if (w.null_verify_ply || depth < NULL_VERIFY_DEPTH)
                return value;
            w.null_verify_ply  = ply + 3 * (depth - r) / 4;
            const int verified = search<false>(w, beta - 1, beta, depth - r, ply, false);
            w.null_verify_ply  = 0;
            if (w.stop)
                return 0;
            if (verified >= beta)
                return value;
        }
    }

    // 7. The moves.
    ScoredMove* const first = w.lists[ply];
    ScoredMove* const end =
        checked ? gen_evasions(first, ply) : gen_quiet(ply, gen_captures(first, ply));
    if (end == first)
        return checked ? ply - MATE : 0;
    const Move previous = ss[-1].move;
    const Move counter =
        previous ? w.counter_move[move_moving(previous)][move_to(previous)] : Move(0);
    score_moves(w, ss, first, end, tt_move, counter);

    Move best_move   = 0;
    int  best_score  = table_floor;
    int  move_count  = 0;
    bool skip_quiets = false;
    Move quiets[TRIED_QUIETS], captures[TRIED_CAPTURES];
    int  quiet_count = 0, capture_count = 0;
    // Quiet checks stay out of move-count and history pruning: among them are the mating
    // moves of short mates, which nothing else at a shallow node would find.
    const CheckSquares checks = check_squares();
    Picker             picker(w, ss, first, end, true);
    while (const ScoredMove* s = picker.next()) {
        const Move m     = s->move;
        const bool quiet = move_is_quiet(m);
        const bool check = quiet && (checks.by_type[move_moving(m) & TYPE] & bit(move_to(m)));
        if (quiet && skip_quiets && !check)
            continue;
        ++move_count;
        const int r_base = reduction(depth, move_count, improving);

        // 8. Pruning at shallow depth, once some move has saved the node from being mated.
        if (best_score > -MATE_BOUND && has_pieces) {
            if (move_count >= (LMP_BASE + depth * depth) / (2 - improving) && !lone_king_node)
                skip_quiets = true;
            const int lmr_depth = std::max(depth - 1 - r_base / 1024, 0);
            if (quiet) {
                if (skip_quiets && !check)
                    continue;
                if (!check && lmr_depth < HISTORY_PRUNE_DEPTH &&
                    continuation_score(ss, m) < -HISTORY_PRUNE_MARGIN * depth)
                    continue;
                if (!checked && lmr_depth < FUTILITY_DEPTH && alpha < MATE_BOUND &&
                    !lone_king_node &&
                    ss->static_eval + FUTILITY_BASE + FUTILITY_PER_DEPTH * lmr_depth <= alpha &&
                    !gives_check(m))
                    continue;
                if (!see_ge(m, -SEE_QUIET_MARGIN * lmr_depth * lmr_depth))
                    continue;
            } else if (!see_ge(m, -SEE_CAPTURE_MARGIN * depth)) {
                continue;
            }
        }

        do_move(w, ss, ply, m);
        // 9. Check extension, within a bound on how far a line of checks may grow.
        const bool gives     = in_check();
        const int  new_depth = depth - 1 + (gives && ply < 2 * w.root_depth);
        if (PV)
            w.pv_length[ply + 1] = ply + 1;

        // 10. Late-move reductions: a late move is searched shallower with a null window,
        // and again at full depth only if it beats alpha.
        int value = -INFINITE;
        if (depth >= 2 && move_count > 1 + PV && (quiet || s->score < 0) && !lone_king_node) {
            int r = r_base;
            r += (!PV + cut_node) * 1024;
            if (m == ss->killer[0] || m == ss->killer[1] || m == counter)
                r -= 1024;
            if (gives)
                r -= 1024;
            if (quiet)
                r -= quiet_score(w, ss, m) * 1024 / LMR_HISTORY_UNIT;
            const int reduced = std::clamp(new_depth - r / 1024, 1, std::max(new_depth, 1));
            value             = -search<false>(w, -alpha - 1, -alpha, reduced, ply + 1, true);
            if (value > alpha && reduced < new_depth)
                value = -search<false>(w, -alpha - 1, -alpha, new_depth, ply + 1, !cut_node);
        } else if (!PV || move_count > 1) {
            value = -search<false>(w, -alpha - 1, -alpha, new_depth, ply + 1, !cut_node);
        }
        // 11. Principal variation: the first move, and any that lands inside the window,
        // with the full window.
        if (PV && (move_count == 1 || (value > alpha && value < beta)))
            value = -search<true>(w, -beta, -alpha, new_depth, ply + 1, false);
        undo_move(w, ply, m);
        if (w.stop)
            return 0;

        if (value > best_score) {
            best_score = value;
            if (value > alpha) {
                best_move = m;
                if (PV)
                    update_pv(w, ply, m);
                if (value >= beta)
                    break;
                alpha = value;
            }
        }
        if (m != best_move) {
            if (quiet && quiet_count < TRIED_QUIETS)
                quiets[quiet_count++] = m;
            else if (!quiet && capture_count < TRIED_CAPTURES)
                captures[capture_count++] = m;
        }
    }

    // 12. The histories learn from a cutoff; the table keeps the result.
    if (PV)
        best_score = std::min(best_score, table_ceiling);
    if (best_score >= beta)
        update_cutoff_stats(w, ss, best_move, depth, quiets, quiet_count, captures, capture_count);
    w.table->store(ply, best_move, best_score, ss->static_eval, depth,
                   best_score >= beta ? BOUND_LOWER
                   : PV && best_move  ? BOUND_EXACT
                                      : BOUND_UPPER);
    return best_score;
}

// ---- Root ---------------------------------------------------------------------------------

// The variation of a root move that has just raised alpha: the move, then its child's line.
void save_line(Worker& w, RootMove& rm) {
    rm.line[0]     = rm.move;
    const int end  = std::max(w.pv_length[1], 1);
    rm.line_length = end;
    for (int i = 1; i < end; ++i)
        rm.line[i] = w.pv[1][i];
    rm.seldepth = w.seldepth;
}

// Tells the interface which root move the iteration takes up, once the search has run long
// enough for an analysis board to show it, and not too often.
void tell_currmove(Worker& w, int depth, Move m, int number) {
    if (!w.talks || !currmove_printer)
        return;
    const std::int64_t now = current_tick();
    if (now - w.think_start < CURRMOVE_AFTER_MS || now - w.last_currmove < CURRMOVE_EVERY_MS)
        return;
    w.last_currmove = now;
    currmove_printer(depth, m, number);
}

// 3. One search of the root moves of the current line (w.pv_index) and those after it, in
// their order; a new best move goes to the front of them, so that it is the line's move even
// when the search is cut short.
int search_root(Worker& w, int alpha, int beta, int depth, int& best_changes) {
    StackEntry* const ss         = &w.stack[STACK_GUARD];
    const int         first      = w.pv_index;
    int               best_score = -INFINITE;
    for (int i = first; i < w.root_count; ++i) {
        const Move         m      = w.root[i].move;
        const int          n      = i - first; // the move's place in this line's order
        const std::int64_t before = w.nodes;
        tell_currmove(w, depth, m, i + 1);
        do_move(w, ss, 0, m);
        const bool gives     = in_check();
        const int  new_depth = depth - 1 + gives;
        w.pv_length[1]       = 1;
        int value;
        if (n == 0) {
            value = -search<true>(w, -beta, -alpha, new_depth, 1, false);
        } else {
            int reduced = new_depth;
            if (depth >= 3 && n >= 3 && move_is_quiet(m) && !gives &&
                !(depth <= LONE_KING_DEPTH && lone_king()))
                reduced = std::max(new_depth - reduction(depth, n + 1, true) / 1024, 1);
            value = -search<false>(w, -alpha - 1, -alpha, reduced, 1, true);
            if (value > alpha && reduced < new_depth)
                value = -search<false>(w, -alpha - 1, -alpha, new_depth, 1, false);
            if (value > alpha) {
                w.pv_length[1] = 1;
                value          = -search<true>(w, -beta, -alpha, new_depth, 1, false);
            }
        }
        undo_move(w, 0, m);
        w.root[i].tree_nodes = w.nodes - before;
        if (w.stop)
            return best_score;

        best_score      = std::max(best_score, value);
        w.root[i].score = value;
        w.root[i].bound = value <= alpha ? SCORE_UPPER : value >= beta ? SCORE_LOWER : SCORE_EXACT;
        if (value <= alpha)
            continue;
        save_line(w, w.root[i]);
        if (n > 0) {
            best_changes += first == 0;
            std::rotate(w.root + first, w.root + i, w.root + i + 1);
        }
        if (value >= beta)
            return value;
        alpha = value;
    }
    return best_score;
}

// The legal move whose text fields the table holds for the current position at `ply`, or 0.
Move move_from_table(Worker& w, int ply) {
    TTHit hit{};
    if (!w.table->probe(ply, hit) || !hit.move16)
        return 0;
    ScoredMove* const first = w.lists[ply];
    ScoredMove* const end   = gen_legal(first, ply);
    for (const ScoredMove* s = first; s != end; ++s)
        if (move_text_fields(s->move) == hit.move16)
            return s->move;
    return 0;
}

// Whether the position at `ply` of a line ends the game's progress: the fifty-move rule has
// been reached, or it stood before, in the line (`seen`, by ply) or in the game.
bool line_ends_here(const HashKey* seen, int ply) {
    if (fifty[ply] >= 100)
        return true;
    for (int d = 4; d <= fifty[ply]; d += 2) {
        const int q  = ply - d;
        const int at = history_count + q;
        if (q < 0 && at < 0)
            break;
        if ((q >= 0 ? seen[q] : game_history[at].key) == hash_key)
            return true;
    }
    return false;
}

// Lengthens a variation that the tree cut short of `depth` moves (where a shallower search
// settled a node, or quiescence stood pat) with the table's moves: legal ones only, and none
// after a position that repeats one of the line or of the game, or meets the fifty-move rule:
// the tree stopped there because the game does. Returns the new length.
int complete_pv(Worker& w, Move* line, int length, int depth) {
    HashKey seen[MAX_LINE + 1];
    int     ply = 0;
    for (; ply < length; ++ply) {
        seen[ply] = hash_key;
        make_move(ply, line[ply]);
    }
    for (; ply < depth && ply < MAX_LINE - 1; ++ply) {
        const Move m = line_ends_here(seen, ply) ? Move(0) : move_from_table(w, ply);
        if (!m)
            break;
        seen[ply] = hash_key;
        line[ply] = m;
        make_move(ply, m);
    }
    const int total = ply;
    while (ply-- > 0)
        unmake_move(ply, line[ply]);
    return total;
}

// The last line shown for the best move: what the search ends with, and where its ponder
// move comes from.
struct ShownLine {
    int          depth    = 0;
    int          seldepth = 0;
    int          score    = 0;
    int          bound    = SCORE_EXACT;
    std::int64_t nodes    = -1;
    int          length   = 0;
    Move         line[MAX_LINE];
};

// Reports a line (number `number` from 1) to the front end and keeps it when it is the first.
void send_report(Worker& w, ShownLine& shown, int number, int depth, const RootMove& rm, int score,
                 int bound, int length) {
    if (number == 1) {
        shown.depth    = depth;
        shown.seldepth = rm.seldepth;
        shown.score    = score;
        shown.bound    = bound;
        shown.nodes    = group_nodes(w);
        shown.length   = length;
        std::copy(rm.line, rm.line + length, shown.line);
    }
    if (!w.talks || !report_printer)
        return;
    SearchReport r;
    r.depth      = depth;
    r.seldepth   = std::max(rm.seldepth, depth);
    r.line       = number;
    r.score      = score;
    r.bound      = bound == SCORE_LOWER ? 1 : bound == SCORE_UPPER ? -1 : 0;
    r.nodes      = group_nodes(w);
    r.elapsed_ms = elapsed(w.think_start);
    r.hashfull   = w.table->hashfull();
    r.pv_length  = length;
    std::copy(rm.line, rm.line + length, r.pv);
    complete_report(w, r);
    report_printer(r);
}

// Whether helper thread `index` leaves out the iteration `depth`: the helpers spread over the
// depths, in runs of one to three iterations, so that the threads sharing the table do not all
// search the same tree at the same time. The main thread and the first iteration never skip.
bool skips_depth(int index, int depth) {
    if (index == 0 || depth == 1)
        return false;
    const int run = 1 + (index - 1) / 2 % 3, phase = (index - 1) % (2 * run);
    return (depth + phase) / run % 2 != 0;
}

// 1. The root: its moves (those of searchmoves, when the go lists any), the lines asked for,
// and the limits of this search.
void prepare_root(Worker& w, const GoLimits& go) {
    w.nodes             = 0;
    w.seldepth          = 0;
    w.root_depth        = 0;
    w.stop              = false;
    w.polls_until_check = POLL_INTERVAL;
    w.node_limit        = go.nodes > 0 ? go.nodes : 0;
    w.think_start       = current_tick();
    w.clock_start       = w.think_start;
    w.last_currmove     = 0;
    w.pondering         = go.ponder;
    w.time              = plan_time(go, w.settings.move_overhead);
    w.done_depth        = 0;
    w.shared_nodes.store(0, std::memory_order_relaxed);
    w.null_verify_ply = 0;
    // A null-move cutoff takes it that some move is better than passing: in the mating lines
    // "go mate" searches for, a quiet move that lets the other side's threat through is often
    // the one that mates, and the cutoff hides it for many plies.
    w.null_moves = !go.mate;
    for (StackEntry& e : w.stack) {
        e.move            = 0;
        e.followers       = &w.continuation[0][0];
        e.static_eval     = NO_EVAL;
        e.plies_from_null = 0;
    }
    // Nothing was passed before the root: the game's positions all count for repetitions.
    w.stack[STACK_GUARD].plies_from_null = MAX_MOVES * 4;
    w.keys[0]                            = hash_key;

    w.root_count = 0;
    for (int i = 0; i < root_move_count; ++i) {
        const Move m      = root_moves[i].move;
        bool       listed = go.search_move_count == 0;
        for (int k = 0; k < go.search_move_count && !listed; ++k)
            listed = go.search_moves[k] == m;
        if (!listed)
            continue;
        RootMove& rm   = w.root[w.root_count++];
        rm.move        = m;
        rm.score       = -INFINITE;
        rm.bound       = SCORE_EXACT;
        rm.tree_nodes  = 0;
        rm.seldepth    = 0;
        rm.line[0]     = m;
        rm.line_length = 1;
    }
    filter_root_moves(w);
    w.pv_index   = 0;
    w.line_count = std::min(w.settings.multipv, w.root_count);
    // A forced move under a clock needs no more than a true score and a reply to ponder on;
    // a time, depth or node count that the user gave is spent as asked.
    const bool by_clock = go.time >= 0 && !w.time.fixed && go.depth == 0 && go.nodes == 0;
    if (by_clock && w.root_count == 1) {
        w.time.soft = std::min(w.time.soft, FORCED_MOVE_MS);
        w.time.hard = std::min(w.time.hard, FORCED_MOVE_MS);
    }
    if (w.settings.use_network)
        nnue_reset(w.network);
    // The main thread's search is the one that starts a new generation of the table.
    if (w.main)
        w.table->new_search();
}

// 2. The search of one line at one depth: a narrow window around the line's last score,
// widened on the side that failed until the score falls inside it.
int aspiration_search(Worker& w, int depth, int& best_changes, ShownLine& shown) {
    const int centre = w.root[w.pv_index].previous_score;
    int       delta  = ASPIRATION_DELTA;
    int       alpha  = -INFINITE;
    int       beta   = INFINITE;
    if (depth >= ASPIRATION_DEPTH) {
        alpha = std::max(centre - delta, -INFINITE);
        beta  = std::min(centre + delta, int(INFINITE));
    }
    for (;;) {
        const int value = search_root(w, alpha, beta, depth, best_changes);
        if (w.stop)
            return value;
        int bound;
        if (value <= alpha) {
            beta  = (alpha + beta) / 2;
            alpha = std::max(value - delta, -INFINITE);
            bound = SCORE_UPPER;
        } else if (value >= beta) {
            beta  = std::min(value + delta, int(INFINITE));
            bound = SCORE_LOWER;
        } else {
            return value;
        }
        // A failed window is worth showing only once the search has run for a while.
        if (elapsed(w.think_start) >= REPORT_BOUND_MS) {
            const RootMove& rm = w.root[w.pv_index];
            send_report(w, shown, w.pv_index + 1, depth, rm, value, bound,
                        bound == SCORE_UPPER ? 1 : rm.line_length);
        }
        delta += delta / 2;
    }
}

// The order of the root moves after an iteration: the lines by score, then the moves that
// were not best by the effort they took (an insertion sort: stable, and it takes no memory).
void order_root(Worker& w) {
    std::stable_sort(w.root, w.root + w.line_count,
                     [](const RootMove& a, const RootMove& b) { return a.score > b.score; });
    for (int i = w.line_count + 1; i < w.root_count; ++i) {
        const RootMove m = w.root[i];
        int            k = i;
        for (; k > w.line_count && w.root[k - 1].tree_nodes < m.tree_nodes; --k)
            w.root[k] = w.root[k - 1];
        w.root[k] = m;
    }
}

// Shows every line of a finished iteration, each lengthened from the table.
void report_lines(Worker& w, int depth, ShownLine& shown) {
    for (int k = 0; k < w.line_count; ++k) {
        RootMove& rm   = w.root[k];
        rm.line_length = complete_pv(w, rm.line, rm.line_length, depth);
        send_report(w, shown, k + 1, depth, rm, rm.score, SCORE_EXACT, rm.line_length);
    }
}

} // namespace

void complete_report(const Worker& w, SearchReport& r) {
    r.tbhits = group_tbhits(w);
    r.score  = shown_score(w, r.score);
    if (!w.settings.show_wdl)
        return;
    if (w.root_in_tables && std::abs(r.score) < TABLE_BOUND) {
        r.wdl[0] = r.wdl[2] = 0;
        r.wdl[1]            = 1000;
    } else {
        wdl_per_mille(r.score, wdl_material(), r.wdl);
    }
}

void clear_worker(Worker& w) {
    const bool                main = w.main, talks = w.talks;
    const int                 index = w.index;
    TranspositionTable* const table = w.table;
    std::memset(static_cast<void*>(&w), 0, sizeof w);
    w.settings = SearchSettings{};
    w.main     = main;
    w.talks    = talks;
    w.index    = index;
    w.table    = table;
}

SearchResult run_search(Worker& w, const GoLimits& go) {
    w.limits = &go;
    prepare_root(w, go);
    SearchResult result{};
    if (w.root_count == 0)
        return result;
    result.best = w.root[0].move;

    // 4. Iterative deepening, and the time rule between iterations.
    ShownLine shown;
    int       score = 0, previous_score = 0, stable = 0;
    double    changes   = 0;
    Move      last_best = 0;
    const int max_depth = go.depth > 0 ? std::min(go.depth, MAX_LINE - 1) : MAX_LINE - 1;
    for (int depth = 1; depth <= max_depth; ++depth) {
        if (skips_depth(w.index, depth))
            continue;
        w.root_depth = depth;
        for (int i = 0; i < w.root_count; ++i)
            w.root[i].previous_score = w.root[i].score;
        int best_changes = 0;
        for (w.pv_index = 0; w.pv_index < w.line_count && !w.stop; ++w.pv_index) {
            w.seldepth = 0;
            aspiration_search(w, depth, best_changes, shown);
            w.root[w.pv_index].seldepth = w.seldepth;
        }
        if (w.stop)
            break;
        order_root(w);
        score        = w.root[0].score;
        result.best  = w.root[0].move;
        result.score = score;
        report_lines(w, depth, shown);
        w.done_depth  = depth;
        w.done_score  = score;
        w.done_length = w.root[0].line_length;
        std::copy(w.root[0].line, w.root[0].line + w.done_length, w.done_line);

        // Stop early once the best move has settled, later while it keeps changing or the
        // score falls.
        changes               = changes / 2 + best_changes;
        stable                = result.best == last_best ? stable + 1 : 0;
        last_best             = result.best;
        const bool open_ended = go.infinite || w.pondering;
        if (w.time.timed && !w.pondering) {
            const double scale =
                w.time.fixed ? 1.0 : soft_scale(stable, changes, previous_score - score);
            if (elapsed(w.clock_start) >= std::int64_t(w.time.soft * scale))
                break;
        }
        if (go.soft_nodes && w.nodes >= go.soft_nodes)
            break;
        // A mate in the moves asked for is what "go mate" searches for.
        if (go.mate && score >= MATE - (2 * go.mate - 1))
            break;
        // Under a clock a mate found long enough ago stands; a depth asked for is searched, a
        // mate search goes on to the mate it was asked for, and several lines to their depth.
        if (!open_ended && !go.mate && go.depth == 0 && w.line_count == 1 && score > MATE_BOUND &&
            MATE_SETTLED_FACTOR * (MATE - score) <= depth)
            break;
        previous_score = score;
    }

    // 5. The final line. An iteration cut short may have found a better move: it stands first
    // among the root moves, with its line and its last score, a bound, since the iteration
    // did not finish the other moves. Otherwise the last line shown is shown again with the
    // nodes searched since, so that the search ends on its best scored line.
    result.best         = w.root[0].move;
    result.nodes        = group_nodes(w);
    RootMove&  best     = w.root[0];
    const bool new_best = shown.length == 0 || shown.line[0] != result.best;
    if (new_best && best.score > -INFINITE) {
        best.line_length = complete_pv(w, best.line, best.line_length, w.root_depth);
        send_report(w, shown, 1, w.root_depth, best, best.score,
                    best.bound == SCORE_UPPER ? SCORE_UPPER : SCORE_LOWER, best.line_length);
    } else if (shown.length > 0 && shown.nodes != result.nodes) {
        RootMove again    = best;
        again.seldepth    = shown.seldepth;
        again.line_length = shown.length;
        std::copy(shown.line, shown.line + shown.length, again.line);
        send_report(w, shown, 1, shown.depth, again, shown.score, shown.bound, shown.length);
    }
    // The reply to ponder on is the one the interface was shown.
    if (shown.length >= 2 && shown.line[0] == result.best)
        result.ponder = shown.line[1];
    return result;
}

} // namespace varox2

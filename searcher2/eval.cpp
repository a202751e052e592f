// varox 2's static evaluation: the terms of searcher2/eval_weights.h for each side (material
// and piece squares, mobility, king safety, pawn structure, passed pawns, pieces, threats,
// tempo), the end game scaled down in drawish endings, the two halves blended by the phase.
// Compiled a second time with VAROX_EVAL_TRACE for the eval command, the tuner and the tests:
// that build counts every term it adds and does without the pawn-structure cache.
#include "searcher2/eval.h"
#include <algorithm>
#include <cstdlib>
#include "core/geometry.h"
#include "core/position.h"
#include "searcher2/eval_weights.h"
#include "searcher2/worker.h"

namespace varox2 {

namespace {

#ifdef VAROX_EVAL_TRACE
// The trace of the position being evaluated; one per thread, as the tuner evaluates on two.
thread_local EvalTrace* trace_out = nullptr;
#define TRACE_COUNT(C, term, n) (trace_out->counts.term += (C) == WHITE ? (n) : -(n))
#else
#define TRACE_COUNT(C, term, n) ((void)0)
#endif

// Adds n times the weight of a term (`bishop_pair`, `knight_mobility[count]`) for colour C to
// the score s, which is White's less Black's; the trace build counts it too.
#define TERM(s, C, term, n)                                                                        \
    ((s) += ((C) == WHITE ? 1 : -1) * eval_weights.term * (n), TRACE_COUNT(C, term, n))

constexpr Bitboard FILE_A       = 0x0101010101010101;
constexpr Bitboard FILE_H       = FILE_A << 7;
constexpr Bitboard DARK_SQUARES = 0xAA55AA55AA55AA55;

// [PieceCode & TYPE] -> index of the man in the weight tables by kind (pawn 0 ... queen 4).
constexpr int KIND[8] = {0, 0, 0, 1, 0, 2, 3, 4};

constexpr int side(int colour) {
    return colour >> 3;
}

template <int C> constexpr Bitboard forward(Bitboard b) {
    return C == WHITE ? b << 8 : b >> 8;
}

// Squares the pawns in b attack.
template <int C> constexpr Bitboard pawn_attacks_of(Bitboard b) {
    return C == WHITE ? (b & ~FILE_A) << 7 | (b & ~FILE_H) << 9
                      : (b & ~FILE_A) >> 9 | (b & ~FILE_H) >> 7;
}

// Every square in front of the men of b on their files, seen from C's side; b excluded.
template <int C> constexpr Bitboard front_fill(Bitboard b) {
    b = forward<C>(b);
    if constexpr (C == WHITE) {
        b |= b << 8;
        b |= b << 16;
        b |= b << 32;
    } else {
        b |= b >> 8;
        b |= b >> 16;
        b |= b >> 32;
    }
    return b;
}

constexpr Bitboard beside(Bitboard b) {
    return (b & ~FILE_A) >> 1 | (b & ~FILE_H) << 1;
}

static_assert(front_fill<WHITE>(bit(E4)) == 0x1010101000000000);
static_assert(front_fill<BLACK>(bit(E4)) == 0x0000000000101010);
static_assert(pawn_attacks_of<WHITE>(bit(A2) | bit(H2)) == (bit(B3) | bit(G3)));
static_assert(pawn_attacks_of<BLACK>(bit(A7)) == bit(B6));

template <int C> constexpr int relative_rank(Square s) {
    return C == WHITE ? s >> 3 : 7 - (s >> 3);
}
template <int C> constexpr Square relative_square(Square s) {
    return C == WHITE ? s : s ^ 56;
}
// The man of b nearest to C's own side of the board.
template <int C> int nearest_square(Bitboard b) {
    return C == WHITE ? lowest_square(b) : 63 - std::countl_zero(b);
}

int distance(Square a, Square b) {
    return std::max(std::abs((a & 7) - (b & 7)), std::abs((a >> 3) - (b >> 3)));
}

template <int C> Square king_square() {
    return C == WHITE ? white_king_sq : black_king_sq;
}

// What the terms of one evaluation share: attack sets, king zones, the counts of king attacks.
struct EvalInfo {
    Bitboard occupied;
    // [PieceCode] -> squares the men of that code attack; [WHITE] and [BLACK] all of a colour.
    Bitboard attacked_by[16];
    // The following are [colour >> 3].
    Bitboard zone[2];           // around the colour's king
    Bitboard mobility_area[2];  // squares the colour's pieces count for mobility
    Bitboard pawn_span[2];      // squares the colour's pawns attack now or after advancing
    int      zone_attackers[2]; // the colour's pieces that reach the enemy king's zone
    int      zone_units[2];     // king-danger units of those attackers and their attacks
};

// 1. Pawn structure: the pawns' material and squares, doubled, isolated, backward, supported
// and phalanx pawns. Depends on the pawns alone, so that the cache can hold it; returns the
// colour's passed pawns.
template <int C> Bitboard pawn_terms(Score& s) {
    constexpr int  THEM          = C ^ BLACK;
    const Bitboard own           = piece_sets[C | PAWN];
    const Bitboard their         = piece_sets[THEM | PAWN];
    const Bitboard own_attacks   = pawn_attacks_of<C>(own);
    const Bitboard their_attacks = pawn_attacks_of<THEM>(their);
    Bitboard       passed        = 0;

    TERM(s, C, piece_value[0], count_men(own));
    // The rear pawn of two on a file is the doubled one.
    TERM(s, C, doubled_pawn, count_men(own & front_fill<THEM>(own)));

    for (Bitboard b = own; b; b &= b - 1) {
        const Square   sq               = lowest_square(b);
        const int      r                = relative_rank<C>(sq);
        const Bitboard adjacent         = beside(file_mask[sq & 7]);
        const Bitboard level_and_behind = rank_mask[sq >> 3] | front_fill<THEM>(rank_mask[sq >> 3]);
        TERM(s, C, pawn_square[relative_square<C>(sq)], 1);
        if (!(own & adjacent))
            TERM(s, C, isolated_pawn, 1);
        else if (!(own & adjacent & level_and_behind) && (forward<C>(bit(sq)) & their_attacks))
            TERM(s, C, backward_pawn, 1);
        if (bit(sq) & own_attacks)
            TERM(s, C, supported_pawn[r], 1);
        if (beside(bit(sq)) & own)
            TERM(s, C, phalanx_pawn[r], 1);
        const Bitboard front = front_fill<C>(bit(sq));
        if (!(their & (front | beside(front))) && !(own & front))
            passed |= bit(sq);
    }
    return passed;
}

// The pawn terms of both colours into s, and the passed pawns of both: from the thread's
// cache when it holds the formation (never in the trace build).
Bitboard pawn_structure([[maybe_unused]] Worker& w, Score& s) {
#ifdef VAROX_EVAL_TRACE
    Score    pawns  = 0;
    Bitboard passed = pawn_terms<WHITE>(pawns) | pawn_terms<BLACK>(pawns);
    s += pawns;
    return passed;
#else
    const Bitboard wp  = piece_sets[WHITE | PAWN];
    const Bitboard bp  = piece_sets[BLACK | PAWN];
    const Bitboard key = wp | 1;
    PawnEntry&     e =
        w.pawn_cache[(wp * 0x9E3779B97F4A7C15 ^ bp * 0xC2B2AE3D27D4EB4F) >> (64 - PAWN_CACHE_BITS)];
    if (e.white_key != key || e.black_pawns != bp) {
        Score pawns   = 0;
        e.passed      = pawn_terms<WHITE>(pawns) | pawn_terms<BLACK>(pawns);
        e.score       = pawns;
        e.white_key   = key;
        e.black_pawns = bp;
    }
    s += e.score;
    return e.passed;
#endif
}

// 2. Pieces: material, squares, mobility, the attacks on the enemy king's zone, and each
// kind's own terms (outposts, open files, the seventh rank). Fills the attack sets.
template <int C, int KIND_CODE> void piece_terms(EvalInfo& e, Score& s) {
    constexpr int  THEM        = C ^ BLACK;
    constexpr int  CODE        = C | KIND_CODE;
    const Bitboard own_pawns   = piece_sets[C | PAWN];
    const Bitboard their_pawns = piece_sets[THEM | PAWN];

    TERM(s, C, piece_value[KIND[KIND_CODE]], count_men(piece_sets[CODE]));
    for (Bitboard b = piece_sets[CODE]; b; b &= b - 1) {
        const Square sq = lowest_square(b);
        const int    r  = relative_rank<C>(sq);
        const Square rs = relative_square<C>(sq);
        Bitboard     attacks;
        if constexpr (KIND_CODE == KNIGHT)
            attacks = knight_attacks[sq];
        else if constexpr (KIND_CODE == BISHOP)
            attacks = bishop_attacks(sq);
        else if constexpr (KIND_CODE == ROOK)
            attacks = rook_attacks(sq);
        else
            attacks = bishop_attacks(sq) | rook_attacks(sq);
        e.attacked_by[CODE] |= attacks;
        e.attacked_by[C] |= attacks;

        const int mobility = count_men(attacks & e.mobility_area[side(C)]);
        if (const Bitboard hits = attacks & e.zone[side(THEM)]) {
            constexpr int ATTACKER = KIND_CODE == KNIGHT   ? DANGER_KNIGHT_ATTACKER
                                     : KIND_CODE == BISHOP ? DANGER_BISHOP_ATTACKER
                                     : KIND_CODE == ROOK   ? DANGER_ROOK_ATTACKER
                                                           : DANGER_QUEEN_ATTACKER;
            ++e.zone_attackers[side(C)];
            e.zone_units[side(C)] += ATTACKER + count_men(hits);
        }

        if constexpr (KIND_CODE == KNIGHT || KIND_CODE == BISHOP) {
            // An outpost: in the enemy's half, guarded by a pawn, out of the enemy pawns' reach.
            const bool outpost = r >= 3 && r <= 5 && (bit(sq) & e.attacked_by[C | PAWN]) &&
                                 !(bit(sq) & e.pawn_span[side(THEM)]);
            if constexpr (KIND_CODE == KNIGHT) {
                TERM(s, C, knight_square[rs], 1);
                TERM(s, C, knight_mobility[mobility], 1);
                if (outpost)
                    TERM(s, C, knight_outpost, 1);
            } else {
                TERM(s, C, bishop_square[rs], 1);
                TERM(s, C, bishop_mobility[mobility], 1);
                if (outpost)
                    TERM(s, C, bishop_outpost, 1);
            }
        } else {
            const Bitboard file      = file_mask[sq & 7];
            const bool     open      = !(file & (own_pawns | their_pawns));
            const bool     semi_open = !open && !(file & own_pawns);
            // The seventh counts while it holds enemy pawns or cuts the enemy king off.
            const bool seventh = r == 6 && ((their_pawns & rank_mask[sq >> 3]) ||
                                            relative_rank<C>(king_square<THEM>()) == 7);
            if constexpr (KIND_CODE == ROOK) {
                TERM(s, C, rook_square[rs], 1);
                TERM(s, C, rook_mobility[mobility], 1);
                if (open)
                    TERM(s, C, rook_open_file, 1);
                if (semi_open)
                    TERM(s, C, rook_semi_open_file, 1);
                if (seventh)
                    TERM(s, C, rook_on_seventh, 1);
            } else {
                TERM(s, C, queen_square[rs], 1);
                TERM(s, C, queen_mobility[mobility], 1);
                if (open)
                    TERM(s, C, queen_open_file, 1);
                if (semi_open)
                    TERM(s, C, queen_semi_open_file, 1);
                if (seventh)
                    TERM(s, C, queen_on_seventh, 1);
            }
        }
    }
}

// 3. King safety of C's king: the danger of the enemy's attack, the pawn shield and storm
// and the open files on the king's file and its neighbours.
template <int C> void king_terms(const EvalInfo& e, Score& s) {
    constexpr int  THEM        = C ^ BLACK;
    const Square   k           = king_square<C>();
    const Bitboard own_pawns   = piece_sets[C | PAWN];
    const Bitboard their_pawns = piece_sets[THEM | PAWN];
    const bool     their_queen = piece_sets[THEM | QUEEN] != 0;

    TERM(s, C, king_square[relative_square<C>(k)], 1);

    // Danger: counted once two pieces join the attack, or one while the enemy has a queen.
    int units = 0;
    if (e.zone_attackers[side(THEM)] + their_queen >= 2) {
        const Bitboard defended = e.attacked_by[C | PAWN] | e.attacked_by[C | KNIGHT] |
                                  e.attacked_by[C | BISHOP] | e.attacked_by[C | ROOK];
        const Bitboard safe     = ~e.attacked_by[C] & ~piece_sets[THEM];
        const Bitboard diagonal = bishop_attacks(k) & safe;
        const Bitboard straight = rook_attacks(k) & safe;
        units =
            e.zone_units[side(THEM)] + count_men(e.zone[side(C)] & e.attacked_by[THEM] & ~defended);
        if (knight_attacks[k] & safe & e.attacked_by[THEM | KNIGHT])
            units += DANGER_KNIGHT_CHECK;
        if (diagonal & e.attacked_by[THEM | BISHOP])
            units += DANGER_BISHOP_CHECK;
        if (straight & e.attacked_by[THEM | ROOK])
            units += DANGER_ROOK_CHECK;
        if ((diagonal | straight) & e.attacked_by[THEM | QUEEN])
            units += DANGER_QUEEN_CHECK;
        if (!their_queen)
            units -= DANGER_NO_QUEEN;
        units = std::clamp(units, 0, DANGER_UNITS - 1);
    }
    TERM(s, C, king_danger[units], 1);

    // Shield and storm on three files around the king's (b to d for a king on the a-file).
    const Bitboard ahead = rank_mask[k >> 3] | front_fill<C>(rank_mask[k >> 3]);
    const int      mid   = std::clamp(k & 7, 1, 6);
    for (int f = mid - 1; f <= mid + 1; ++f) {
        const int      edge   = std::min(f, 7 - f);
        const Bitboard file   = file_mask[f];
        const Bitboard ours   = own_pawns & file & ahead;
        const Bitboard theirs = their_pawns & file & ahead;
        const int      shield = ours ? relative_rank<C>(nearest_square<C>(ours)) : 0;
        const int      storm  = theirs ? relative_rank<C>(nearest_square<C>(theirs)) : 0;
        TERM(s, C, pawn_shield[edge * 8 + shield], 1);
        if (shield && shield == storm - 1)
            TERM(s, C, blocked_storm[storm], 1);
        else
            TERM(s, C, pawn_storm[edge * 8 + storm], 1);
        if (!(own_pawns & file)) {
            if (their_pawns & file)
                TERM(s, C, king_semi_open_file, 1);
            else
                TERM(s, C, king_open_file, 1);
        }
    }
}

// 4. Threats by C: enemy pieces its pawns attack, enemy men its minors or rooks attack that
// are worth more or undefended, and enemy pieces attacked and undefended (hanging).
template <int C> void threat_terms(const EvalInfo& e, Score& s) {
    constexpr int  THEM   = C ^ BLACK;
    const Bitboard pieces = piece_sets[THEM | KNIGHT] | piece_sets[THEM | BISHOP] |
                            piece_sets[THEM | ROOK] | piece_sets[THEM | QUEEN];
    const Bitboard undefended = (pieces | piece_sets[THEM | PAWN]) & ~e.attacked_by[THEM];

    for (Bitboard b = e.attacked_by[C | PAWN] & pieces; b; b &= b - 1)
        TERM(s, C, pawn_threat[KIND[board[lowest_square(b)] & TYPE] - 1], 1);
    const Bitboard by_minor = (e.attacked_by[C | KNIGHT] | e.attacked_by[C | BISHOP]) &
                              (piece_sets[THEM | ROOK] | piece_sets[THEM | QUEEN] | undefended);
    for (Bitboard b = by_minor; b; b &= b - 1)
        TERM(s, C, minor_threat[KIND[board[lowest_square(b)] & TYPE]], 1);
    const Bitboard by_rook = e.attacked_by[C | ROOK] & (piece_sets[THEM | QUEEN] | undefended);
    for (Bitboard b = by_rook; b; b &= b - 1)
        TERM(s, C, rook_threat[KIND[board[lowest_square(b)] & TYPE]], 1);
    TERM(s, C, hanging_piece, count_men(pieces & undefended & e.attacked_by[C]));
}

// 5. Passed pawns of C: by rank, stopped or with a free way, the kings' distances to the
// square in front, and a pawn no king catches when the enemy has no piece left.
template <int C> void passed_terms(const EvalInfo& e, Bitboard passed, Score& s) {
    constexpr int THEM       = C ^ BLACK;
    const Square  own_king   = king_square<C>();
    const Square  their_king = king_square<THEM>();
    const bool    pawns_only = piece_count[THEM | WHITE_PIECES] == 0;

    for (Bitboard b = passed & piece_sets[C | PAWN]; b; b &= b - 1) {
        const Square   sq   = lowest_square(b);
        const int      r    = relative_rank<C>(sq);
        const Square   stop = C == WHITE ? sq + 8 : sq - 8;
        const Bitboard path = front_fill<C>(bit(sq));
        TERM(s, C, passed_pawn[r], 1);
        if (bit(stop) & e.occupied)
            TERM(s, C, passed_blocked[r], 1);
        else if (!(path & (e.occupied | e.attacked_by[THEM])))
            TERM(s, C, passed_free_path[r], 1);
        TERM(s, C, passed_own_king[r], distance(own_king, stop));
        TERM(s, C, passed_enemy_king[r], distance(their_king, stop));
        if (pawns_only && !(path & e.occupied)) {
            // The rule of the square; a pawn on its first move steps two.
            const Square promotion  = C == WHITE ? 56 + (sq & 7) : sq & 7;
            const int    pawn_moves = std::min(5, 7 - r);
            const int    king_moves = distance(their_king, promotion) - (side_to_move == THEM);
            if (king_moves > pawn_moves)
                TERM(s, C, passed_unstoppable, 1);
        }
    }
}

// 6. The end game's scale in drawish endings, given the unscaled end-game value: opposite-
// coloured bishops, a side ahead without pawns and with too little to mate, a bishop that
// does not control the corner of its rook's pawns.
int scale_factor(int eg) {
    const int strong        = eg >= 0 ? WHITE : BLACK;
    const int weak          = strong ^ BLACK;
    const int strong_pieces = piece_count[strong] - piece_value[PAWN] * piece_count[strong | PAWN];
    const int weak_pieces   = piece_count[weak] - piece_value[PAWN] * piece_count[weak | PAWN];

    if (piece_count[strong | PAWN] == 0) {
        if (strong_pieces <= piece_value[BISHOP] ||
            (strong_pieces == 2 * piece_value[KNIGHT] && piece_count[strong | KNIGHT] == 2 &&
             piece_count[weak] == 0))
            return SCALE_CANNOT_MATE;
        if (strong_pieces - weak_pieces <= piece_value[BISHOP])
            return SCALE_NO_PAWNS_MINOR_MORE;
    }
    if (piece_count[WHITE | BISHOP] == 1 && piece_count[BLACK | BISHOP] == 1 &&
        !(piece_sets[WHITE | BISHOP] & DARK_SQUARES) !=
            !(piece_sets[BLACK | BISHOP] & DARK_SQUARES)) {
        if (strong_pieces == piece_value[BISHOP] && weak_pieces == piece_value[BISHOP])
            return SCALE_BISHOPS_ALONE;
        if (strong_pieces == weak_pieces)
            return SCALE_BISHOPS_MORE;
    }
    const Bitboard strong_pawns = piece_sets[strong | PAWN];
    if (strong_pawns && strong_pieces == piece_value[BISHOP] && piece_count[strong | BISHOP] == 1 &&
        (!(strong_pawns & ~FILE_A) || !(strong_pawns & ~FILE_H))) {
        const Square promotion   = (strong == WHITE ? A8 : A1) + (strong_pawns & FILE_A ? 0 : 7);
        const bool   dark        = DARK_SQUARES >> promotion & 1;
        const bool   bishop_dark = (piece_sets[strong | BISHOP] & DARK_SQUARES) != 0;
        const Square weak_king   = weak == WHITE ? white_king_sq : black_king_sq;
        if (dark != bishop_dark && distance(weak_king, promotion) <= 1)
            return SCALE_WRONG_BISHOP;
    }
    return SCALE_NORMAL;
}

// The score from White's side, of the two halves of the weighted sum at the phase and scale.
int blend(int mg, int eg, int phase, int scale) {
    return (mg * phase + eg * scale / SCALE_NORMAL * (PHASE_MAX - phase)) / PHASE_MAX;
}

// The whole evaluation from White's side; in the trace build the trace must be set.
int evaluate_white(Worker& w, int& phase_out, int& scale_out) {
    EvalInfo e;
    Score    s = 0;
    e.occupied = piece_sets[WHITE] | piece_sets[BLACK];
    for (Bitboard& a : e.attacked_by)
        a = 0;
    e.zone_attackers[0] = e.zone_attackers[1] = 0;
    e.zone_units[0] = e.zone_units[1] = 0;

    const Bitboard wp           = piece_sets[WHITE | PAWN];
    const Bitboard bp           = piece_sets[BLACK | PAWN];
    e.attacked_by[WHITE | PAWN] = pawn_attacks_of<WHITE>(wp);
    e.attacked_by[BLACK | PAWN] = pawn_attacks_of<BLACK>(bp);
    e.attacked_by[WHITE | KING] = king_attacks[white_king_sq];
    e.attacked_by[BLACK | KING] = king_attacks[black_king_sq];
    e.attacked_by[WHITE]        = e.attacked_by[WHITE | PAWN] | e.attacked_by[WHITE | KING];
    e.attacked_by[BLACK]        = e.attacked_by[BLACK | PAWN] | e.attacked_by[BLACK | KING];
    e.pawn_span[0]              = pawn_attacks_of<WHITE>(wp | front_fill<WHITE>(wp));
    e.pawn_span[1]              = pawn_attacks_of<BLACK>(bp | front_fill<BLACK>(bp));
    e.mobility_area[0]          = ~(wp | piece_sets[WHITE | KING] | e.attacked_by[BLACK | PAWN]);
    e.mobility_area[1]          = ~(bp | piece_sets[BLACK | KING] | e.attacked_by[WHITE | PAWN]);
    // The zone: the nine squares around the king, moved in from the edges.
    for (int c = 0; c < 2; ++c) {
        const Square k      = c ? black_king_sq : white_king_sq;
        const Square centre = 8 * std::clamp(k >> 3, 1, 6) + std::clamp(k & 7, 1, 6);
        e.zone[c]           = king_attacks[centre] | bit(centre);
    }

    const Bitboard passed = pawn_structure(w, s);

    piece_terms<WHITE, KNIGHT>(e, s);
    piece_terms<BLACK, KNIGHT>(e, s);
    piece_terms<WHITE, BISHOP>(e, s);
    piece_terms<BLACK, BISHOP>(e, s);
    piece_terms<WHITE, ROOK>(e, s);
    piece_terms<BLACK, ROOK>(e, s);
    piece_terms<WHITE, QUEEN>(e, s);
    piece_terms<BLACK, QUEEN>(e, s);
    if (piece_count[WHITE | BISHOP] >= 2)
        TERM(s, WHITE, bishop_pair, 1);
    if (piece_count[BLACK | BISHOP] >= 2)
        TERM(s, BLACK, bishop_pair, 1);

    king_terms<WHITE>(e, s);
    king_terms<BLACK>(e, s);
    threat_terms<WHITE>(e, s);
    threat_terms<BLACK>(e, s);
    passed_terms<WHITE>(e, passed, s);
    passed_terms<BLACK>(e, passed, s);
    TERM(s, side_to_move, tempo, 1);

    const int phase = std::min(
        PHASE_MAX, PHASE_KNIGHT * (piece_count[WHITE | KNIGHT] + piece_count[BLACK | KNIGHT]) +
                       PHASE_BISHOP * (piece_count[WHITE | BISHOP] + piece_count[BLACK | BISHOP]) +
                       PHASE_ROOK * (piece_count[WHITE | ROOK] + piece_count[BLACK | ROOK]) +
                       PHASE_QUEEN * (piece_count[WHITE | QUEEN] + piece_count[BLACK | QUEEN]));
    const int mg    = mg_value(s);
    const int eg    = eg_value(s);
    const int scale = scale_factor(eg);
    phase_out       = phase;
    scale_out       = scale;
    return blend(mg, eg, phase, scale);
}

} // namespace

#ifdef VAROX_EVAL_TRACE
int evaluate(Worker& w, EvalTrace& trace) {
    trace              = EvalTrace{};
    trace_out          = &trace;
    const int score    = evaluate_white(w, trace.phase, trace.scale);
    trace.side_to_move = side_to_move;
    trace_out          = nullptr;
    return side_to_move == WHITE ? score : -score;
}

int score_from_trace(const EvalTrace& trace, const EvalWeights& weights) {
    int mg = 0, eg = 0;
#define VAROX2_ADD_SCALAR(name)                                                                    \
    mg += mg_value(weights.name) * trace.counts.name;                                              \
    eg += eg_value(weights.name) * trace.counts.name;
#define VAROX2_ADD_TABLE(name, entries)                                                            \
    for (int i = 0; i < (entries); ++i) {                                                          \
        mg += mg_value(weights.name[i]) * trace.counts.name[i];                                    \
        eg += eg_value(weights.name[i]) * trace.counts.name[i];                                    \
    }
    VAROX2_EVAL_TERMS(VAROX2_ADD_SCALAR, VAROX2_ADD_TABLE)
#undef VAROX2_ADD_SCALAR
#undef VAROX2_ADD_TABLE
    const int score = blend(mg, eg, trace.phase, trace.scale);
    return trace.side_to_move == WHITE ? score : -score;
}

int blend_halves(int mg, int eg, int phase, int scale) {
    return blend(mg, eg, phase, scale);
}
#else
int evaluate(Worker& w) {
    int phase, scale;
    const int score = evaluate_white(w, phase, scale);
    return side_to_move == WHITE ? score : -score;
}
#endif

} // namespace varox2

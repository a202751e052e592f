// Static evaluation: material, pawn ranks and doubled pawns, centre bonus of the minor pieces
// and of the kings in the ending.
#include "eval/eval.h"
#include <array>
#include "core/position.h"

namespace {

// [square] -> 8 on the four centre squares, 4 on the ring around them, 2 on the next ring,
// 0 on the edge. The three masks are disjoint, so the bonus is a sum of three bit tests.
constexpr auto centre_bonus_table = [] {
    std::array<int, 64> t{};
    for (int s = 0; s < 64; ++s)
        t[s] = 8 * int(centre_mask >> s & 1) + 4 * int(inner_ring_mask >> s & 1) +
               2 * int(outer_ring_mask >> s & 1);
    return t;
}();
static_assert(centre_bonus_table[D4] == 8 && centre_bonus_table[C3] == 4);
static_assert(centre_bonus_table[B2] == 2 && centre_bonus_table[A1] == 0);
static_assert((centre_mask & inner_ring_mask) == 0 && (inner_ring_mask & outer_ring_mask) == 0);

// Squares whose rank number has bit 0, 1 or 2 set: the sum of the ranks of a set of men is
// the weighted count of its men on these three masks.
constexpr Bitboard RANK_BIT0 = 0xFF00FF00FF00FF00;
constexpr Bitboard RANK_BIT1 = 0xFFFF0000FFFF0000;
constexpr Bitboard RANK_BIT2 = 0xFFFFFFFF00000000;

int rank_sum(Bitboard men) {
    return count_men(men & RANK_BIT0) + 2 * count_men(men & RANK_BIT1) +
           4 * count_men(men & RANK_BIT2);
}

// Number of files holding at least one of the men.
int occupied_files(Bitboard men) {
    men |= men >> 32;
    men |= men >> 16;
    men |= men >> 8;
    return count_men(men & 0xFF);
}

// Weighted count of the men on the centre rings: the sum of their centre bonuses.
int ring_sum(Bitboard men) {
    return 8 * count_men(men & centre_mask) + 4 * count_men(men & inner_ring_mask) +
           2 * count_men(men & outer_ring_mask);
}

} // namespace

int centre_bonus(Square s) {
    return centre_bonus_table[s];
}

int evaluate() {
    const Bitboard wp = piece_sets[PAWN];
    const Bitboard bp = piece_sets[BLACK | PAWN];
    const int      nw = count_men(wp);
    const int      nb = count_men(bp);

    int score = piece_count[WHITE] - piece_count[BLACK];

    // Pawns: centre, one point per rank advanced, and 10 for every pawn beyond the first on
    // a file (the count of pawns minus the count of files they occupy).
    score += 5 * (count_men(wp & centre_mask) - count_men(bp & centre_mask));
    score += rank_sum(wp) - (7 * nb - rank_sum(bp));
    score -= 10 * (nw - occupied_files(wp));
    score += 10 * (nb - occupied_files(bp));

    score += ring_sum(piece_sets[KNIGHT] | piece_sets[BISHOP]);
    score -= ring_sum(piece_sets[BLACK | KNIGHT] | piece_sets[BLACK | BISHOP]);

    // Kings head for the centre once fewer than five pieces are left.
    const int ending = piece_count[WHITE_PIECES] + piece_count[BLACK_PIECES] < 5;
    score += ending * (centre_bonus_table[white_king_sq] - centre_bonus_table[black_king_sq]);

    return side_to_move == WHITE ? score : -score;
}

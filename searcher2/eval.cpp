// varox 2's static evaluation: material, pawn ranks and doubled pawns, centre bonus of the
// minor pieces and of the kings in the ending.
#include "searcher2/eval.h"
#include <array>
#include "core/position.h"

namespace varox2 {

namespace {

constexpr Bitboard CENTRE     = 0x0000001818000000; // d4, e4, d5, e5
constexpr Bitboard INNER_RING = 0x00003C24243C0000; // the ring around the centre
constexpr Bitboard OUTER_RING = 0x007E424242427E00; // the next ring; the edge scores nothing

// [square] -> 8 in the centre, 4 on the inner ring, 2 on the outer ring, 0 on the edge.
constexpr auto centre_bonus = [] {
    std::array<int, 64> t{};
    for (int s = 0; s < 64; ++s)
        t[s] =
            8 * int(CENTRE >> s & 1) + 4 * int(INNER_RING >> s & 1) + 2 * int(OUTER_RING >> s & 1);
    return t;
}();
static_assert(centre_bonus[D4] == 8 && centre_bonus[C3] == 4 && centre_bonus[B2] == 2);
static_assert(centre_bonus[A1] == 0);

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

// The sum of the centre bonuses of the men.
int ring_sum(Bitboard men) {
    return 8 * count_men(men & CENTRE) + 4 * count_men(men & INNER_RING) +
           2 * count_men(men & OUTER_RING);
}

} // namespace

int evaluate() {
    const Bitboard wp = piece_sets[PAWN];
    const Bitboard bp = piece_sets[BLACK | PAWN];
    const int      nw = count_men(wp);
    const int      nb = count_men(bp);

    int score = piece_count[WHITE] - piece_count[BLACK];

    // Pawns: centre, one point per rank advanced, and 10 for every pawn beyond the first on
    // a file.
    score += 5 * (count_men(wp & CENTRE) - count_men(bp & CENTRE));
    score += rank_sum(wp) - (7 * nb - rank_sum(bp));
    score -= 10 * (nw - occupied_files(wp));
    score += 10 * (nb - occupied_files(bp));

    score += ring_sum(piece_sets[KNIGHT] | piece_sets[BISHOP]);
    score -= ring_sum(piece_sets[BLACK | KNIGHT] | piece_sets[BLACK | BISHOP]);

    // Kings head for the centre once fewer than five pieces are left.
    const int ending = piece_count[WHITE_PIECES] + piece_count[BLACK_PIECES] < 5;
    score += ending * (centre_bonus[white_king_sq] - centre_bonus[black_king_sq]);

    return side_to_move == WHITE ? score : -score;
}

} // namespace varox2

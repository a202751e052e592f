// Static exchange evaluation and the check test of a move not yet made.
#include "searcher2/see.h"
#include <array>
#include "core/geometry.h"
#include "core/position.h"

namespace varox2 {

namespace {

// The eight directions as file and rank steps; the first four run towards higher squares.
constexpr int STEPS[8][2] = {{0, 1}, {1, 0}, {1, 1}, {-1, 1}, {0, -1}, {-1, 0}, {-1, -1}, {1, -1}};

// [direction][square] -> the squares from it to the board's edge in that direction.
constexpr auto rays = [] {
    std::array<std::array<Bitboard, 64>, 8> t{};
    for (int d = 0; d < 8; ++d)
        for (int s = 0; s < 64; ++s)
            for (int f = (s & 7) + STEPS[d][0], r = (s >> 3) + STEPS[d][1];
                 f >= 0 && f < 8 && r >= 0 && r < 8; f += STEPS[d][0], r += STEPS[d][1])
                t[d][s] |= bit(8 * r + f);
    return t;
}();
static_assert(rays[0][A1] == 0x0101010101010100 && rays[6][H8] == 0x0040201008040201);

// The ray of direction d from s, cut behind its first man: the nearest man is the lowest bit
// on a rising ray and the highest on a falling one.
template <int D> Bitboard ray_attacks(Square s, Bitboard occupied) {
    const Bitboard ray      = rays[D][s];
    const Bitboard blockers = ray & occupied;
    if (!blockers)
        return ray;
    const int first = D < 4 ? std::countr_zero(blockers) : 63 - std::countl_zero(blockers);
    return ray ^ rays[D][first];
}

// Every man of either colour that attacks s when `occupied` holds the men.
Bitboard attackers_on(Square s, Bitboard occupied) {
    return (bishop_attacks_on(s, occupied) & piece_sets[DIAGONAL_SLIDERS]) |
           (rook_attacks_on(s, occupied) & piece_sets[STRAIGHT_SLIDERS]) |
           (king_attacks[s] & (piece_sets[KING] | piece_sets[BLACK | KING])) |
           (knight_attacks[s] & (piece_sets[KNIGHT] | piece_sets[BLACK | KNIGHT])) |
           (black_pawn_attacks[s] & piece_sets[PAWN]) |
           (white_pawn_attacks[s] & piece_sets[BLACK | PAWN]);
}

} // namespace

Bitboard bishop_attacks_on(Square s, Bitboard occupied) {
    return ray_attacks<2>(s, occupied) | ray_attacks<3>(s, occupied) | ray_attacks<6>(s, occupied) |
           ray_attacks<7>(s, occupied);
}

Bitboard rook_attacks_on(Square s, Bitboard occupied) {
    return ray_attacks<0>(s, occupied) | ray_attacks<1>(s, occupied) | ray_attacks<4>(s, occupied) |
           ray_attacks<5>(s, occupied);
}

bool see_ge(Move m, int threshold) {
    const int kind = move_kind(m);
    if (kind == CASTLE_SHORT || kind == CASTLE_LONG)
        return threshold <= 0;
    const Square from = move_from(m), to = move_to(m);

    // What the first capture wins, and what the mover puts at stake on the to-square.
    int gain  = piece_value[move_captured(m)];
    int stake = piece_value[move_moving(m)];
    if (kind == PROMOTION) {
        gain += piece_value[move_promotion(m)] - piece_value[PAWN];
        stake = piece_value[move_promotion(m)];
    }
    int swap = gain - threshold;
    if (swap < 0)
        return false;
    swap = stake - swap;
    if (swap <= 0)
        return true;

    Bitboard occupied = ((piece_sets[WHITE] | piece_sets[BLACK]) ^ bit(from)) | bit(to);
    if (kind == EN_PASSANT)
        occupied ^= bit(side_to_move ? to + 8 : to - 8);
    Bitboard attackers = attackers_on(to, occupied) & occupied;
    int      side      = side_to_move;
    bool     result    = true;

    // Each round the other side takes back with its least valuable attacker, which uncovers
    // any slider behind it; `result` flips with every capture that still pays.
    for (;;) {
        side ^= BLACK;
        attackers &= occupied;
        const Bitboard own = attackers & piece_sets[side];
        if (!own)
            break;
        result = !result;
        Bitboard b;
        if ((b = own & piece_sets[side | PAWN])) {
            if ((swap = piece_value[PAWN] - swap) < int(result))
                break;
            occupied ^= b & -b;
            attackers |= bishop_attacks_on(to, occupied) & piece_sets[DIAGONAL_SLIDERS];
        } else if ((b = own & piece_sets[side | KNIGHT])) {
            if ((swap = piece_value[KNIGHT] - swap) < int(result))
                break;
            occupied ^= b & -b;
        } else if ((b = own & piece_sets[side | BISHOP])) {
            if ((swap = piece_value[BISHOP] - swap) < int(result))
                break;
            occupied ^= b & -b;
            attackers |= bishop_attacks_on(to, occupied) & piece_sets[DIAGONAL_SLIDERS];
        } else if ((b = own & piece_sets[side | ROOK])) {
            if ((swap = piece_value[ROOK] - swap) < int(result))
                break;
            occupied ^= b & -b;
            attackers |= rook_attacks_on(to, occupied) & piece_sets[STRAIGHT_SLIDERS];
        } else if ((b = own & piece_sets[side | QUEEN])) {
            if ((swap = piece_value[QUEEN] - swap) < int(result))
                break;
            occupied ^= b & -b;
            attackers |= (bishop_attacks_on(to, occupied) & piece_sets[DIAGONAL_SLIDERS]) |
                         (rook_attacks_on(to, occupied) & piece_sets[STRAIGHT_SLIDERS]);
        } else {
            // The king takes last, and only when nothing defends the square any more: a
            // defended square takes the capture back.
            return (attackers & ~piece_sets[side]) ? !result : result;
        }
    }
    return result;
}

bool gives_check(Move m) {
    const int kind = move_kind(m);
    if (kind == CASTLE_SHORT || kind == CASTLE_LONG)
        return true;
    const int    us   = side_to_move;
    const Square king = us ? white_king_sq : black_king_sq;
    const Square from = move_from(m), to = move_to(m);
    const int    type = kind == PROMOTION ? move_promotion(m) : move_moving(m) & TYPE;

    Bitboard occupied = ((piece_sets[WHITE] | piece_sets[BLACK]) ^ bit(from)) | bit(to);
    if (kind == EN_PASSANT)
        occupied ^= bit(us ? to + 8 : to - 8);

    // Direct: the man on its new square attacks the king.
    const Bitboard king_bit = bit(king);
    switch (type) {
    case PAWN:
        if ((us ? black_pawn_attacks[to] : white_pawn_attacks[to]) & king_bit)
            return true;
        break;
    case KNIGHT:
        if (knight_attacks[to] & king_bit)
            return true;
        break;
    case BISHOP:
        if (bishop_attacks_on(to, occupied) & king_bit)
            return true;
        break;
    case ROOK:
        if (rook_attacks_on(to, occupied) & king_bit)
            return true;
        break;
    case QUEEN:
        if ((bishop_attacks_on(to, occupied) | rook_attacks_on(to, occupied)) & king_bit)
            return true;
        break;
    default:
        break;
    }

    // Uncovered: only a man that stood on a line through the king can open one.
    if (!(queen_rays[king] & bit(from)))
        return false;
    const Bitboard sliders = piece_sets[us] & ~bit(from);
    return (bishop_attacks_on(king, occupied) & sliders &
            (piece_sets[us | BISHOP] | piece_sets[us | QUEEN])) ||
           (rook_attacks_on(king, occupied) & sliders &
            (piece_sets[us | ROOK] | piece_sets[us | QUEEN]));
}

} // namespace varox2

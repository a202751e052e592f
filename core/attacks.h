// Which men attack a square on the current Position.
#pragma once
#include "core/geometry.h"

// Every man of either colour that attacks s (no x-rays).
inline Bitboard attackers_to(Square s) {
    return ((diag_a1h8_attacks(s) | diag_h1a8_attacks(s)) & piece_sets[DIAGONAL_SLIDERS]) |
           ((rank_attacks(s) | file_attacks(s)) & piece_sets[STRAIGHT_SLIDERS]) |
           (king_attacks[s] & (piece_sets[KING] | piece_sets[BLACK | KING])) |
           (knight_attacks[s] & (piece_sets[KNIGHT] | piece_sets[BLACK | KNIGHT])) |
           (black_pawn_attacks[s] & piece_sets[PAWN]) |
           (white_pawn_attacks[s] & piece_sets[BLACK | PAWN]);
}

// Whether any man of `colour` (non-zero means BLACK) attacks s.
inline bool is_attacked(Square s, int colour) {
    const int c = colour ? BLACK : WHITE;
    // Pawns and knights first: one load each, and they settle most calls.
    const Bitboard pawn_from = c ? white_pawn_attacks[s] : black_pawn_attacks[s];
    if (pawn_from & piece_sets[c | PAWN])
        return true;
    if (knight_attacks[s] & piece_sets[c | KNIGHT])
        return true;
    if ((diag_a1h8_attacks(s) | diag_h1a8_attacks(s)) &
        (piece_sets[c | BISHOP] | piece_sets[c | QUEEN]))
        return true;
    if ((rank_attacks(s) | file_attacks(s)) & (piece_sets[c | ROOK] | piece_sets[c | QUEEN]))
        return true;
    return (king_attacks[s] & piece_sets[c | KING]) != 0;
}

// Whether the king of the side to move is attacked.
inline bool in_check() {
    return is_attacked(side_to_move ? black_king_sq : white_king_sq, side_to_move ^ BLACK);
}

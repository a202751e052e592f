// Static exchange evaluation and the check test of a move not yet made, on attack sets for
// any occupancy (the rotated boards of core/ answer for the current one only).
#pragma once
#include "core/types.h"

namespace varox2 {

// Squares a bishop (rook) on s attacks when `occupied` holds the men: every square up to
// and including the first man on each line.
Bitboard bishop_attacks_on(Square s, Bitboard occupied);
Bitboard rook_attacks_on(Square s, Bitboard occupied);

// Whether the exchange that move m of the side to move starts on its to-square wins at
// least `threshold` centipawns, both sides taking back with their least valuable man and
// stopping when it pays. Pins are not looked at; castling counts as an exchange of 0.
bool see_ge(Move m, int threshold);

// Whether the legal move m of the side to move gives check, directly or by uncovering a
// slider. Castling counts as a check: it is never pruned for being quiet.
bool gives_check(Move m);

} // namespace varox2

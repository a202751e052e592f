// Static evaluation for the quiescence search's stand pat.
#pragma once
#include "core/types.h"

inline constexpr Bitboard centre_mask     = 0x0000001818000000;
inline constexpr Bitboard inner_ring_mask = 0x00003C24243C0000;
inline constexpr Bitboard outer_ring_mask = 0x007E424242427E00;

int centre_bonus(Square s);
// Score of the current Position for the side to move, in centipawns.
int evaluate();

// Strictly legal move generation: pins, piece and pawn generators, entry points, root_moves.
// root_moves and root_move_count are written only by gen_root_moves, except that the root
// search (root_search in searcher/think.cpp) reorders root_moves in place.
#pragma once
#include "core/types.h"

// Written only by find_pins: the pinned men of the side to move, their lines, and the key
// of the position they were computed for.
extern PER_THREAD Bitboard pinned_men;
extern PER_THREAD Bitboard pin_line[64];
extern PER_THREAD HashKey  pin_key;

extern PER_THREAD ScoredMove root_moves[MAX_MOVES];
extern PER_THREAD int        root_move_count;

inline constexpr int PROMO_QUEEN = 1;
inline constexpr int PROMO_UNDER = 2;

Bitboard find_pins();

// Appenders: write moves at out and return the new end; capacity is the caller's.
ScoredMove* gen_piece_moves(ScoredMove* out, Bitboard target, Bitboard& pinned, Bitboard men);
ScoredMove* gen_white_pawn_pushes(ScoredMove* out, Bitboard target, Bitboard pinned);
ScoredMove* gen_black_pawn_pushes(ScoredMove* out, Bitboard target, Bitboard pinned);
ScoredMove* gen_white_pawn_captures(ScoredMove* out, Bitboard target, Bitboard pinned);
ScoredMove* gen_black_pawn_captures(ScoredMove* out, Bitboard target, Bitboard pinned);
ScoredMove* gen_promotions(ScoredMove* out, Bitboard target, Bitboard pinned, int flags);
ScoredMove* gen_en_passant(Square e, ScoredMove* out, Bitboard pinned);

// Entry points for the position at `ply`: captures (with en passant and queen promotions),
// quiet moves (castling, non-captures, under-promotions), and every move when in check.
ScoredMove* gen_captures(ScoredMove* out, int ply);
ScoredMove* gen_quiet(int ply, ScoredMove* out);
ScoredMove* gen_evasions(ScoredMove* out, int ply);
// Every legal move of the position at `ply`: the evasions in check, otherwise the captures
// followed by the quiet moves.
ScoredMove* gen_legal(ScoredMove* out, int ply);
// All legal moves of the game position into root_moves.
void gen_root_moves();
// The move of root_moves with the from, to and promotion fields of `fields`
// (see move_text_fields), or 0: castling as the king's move to its destination.
Move find_root_move(Move fields);

// Board update primitives, per-ply game state, and make/unmake of a Move. The per-ply state
// is written by make_move and make_null_move (entry k + 1), by the FEN reader (front/setup.cpp:
// entry 0) and by the game moves (front/game.cpp), which copy entries 0 and 1 into each other as a
// move is played into the game or taken back.
#pragma once
#include "core/types.h"

// Per-ply state, one per thread as the Position: entry 0 is the game position, entry k + 1 is
// written by make_move(k, ...).
extern PER_THREAD int castle_rights[PLY_STATES];
extern PER_THREAD int ep_square[PLY_STATES]; // the square a capturing pawn would move to; 0: none
extern PER_THREAD int fifty[PLY_STATES];

void add_man(Square b1, int c1);
void move_man(Square b1, Square b2, int c1);
void remove_man(Square b2, int c1);

// Plays m, a legal move of the position at ply k, writing the per-ply state of ply k + 1.
void make_move(int k, Move m);
// Takes back m, the move make_move(k, m) played last; the position is exactly as before it.
void unmake_move(int k, Move m);
// Passes the move to the other side without moving a man, for the null-move test of a
// search: entry k + 1 keeps the castling rights, has no en-passant square and counts one
// more half-move. unmake_null_move(k) takes it back.
void make_null_move(int k);
void unmake_null_move(int k);

// The one Position (one per thread in varox 2) and the key tables. Everyone reads the Position's
// fields directly; only the board update primitives and make/unmake (core/move.cpp),
// rebuild_position and the FEN reader (front/setup.cpp: board and side_to_move, then
// rebuild_position) write them. The key tables are written only by init_keys, once at start-up.
#pragma once
#include "core/types.h"

// The entries of piece_sets and piece_count whose index is no man's code (type 4): the same
// index holds a set of both colours in one array and a count of one colour in the other.
inline constexpr int DIAGONAL_SLIDERS = 4;  // piece_sets: bishops and queens of both colours
inline constexpr int STRAIGHT_SLIDERS = 12; // piece_sets: rooks and queens of both colours
inline constexpr int WHITE_PIECES     = 4;  // piece_count: white men but pawns and the king
inline constexpr int BLACK_PIECES     = 12; // piece_count: black men but pawns and the king
static_assert(BLACK_PIECES == (BLACK | WHITE_PIECES));

// One per thread where the board is (PER_THREAD, core/types.h).
extern PER_THREAD int      board[64];      // PieceCode per square, ESQ if empty: the primary record
extern PER_THREAD Bitboard piece_sets[16]; // by PieceCode; [WHITE] and [BLACK] all men of a colour,
                                           // [DIAGONAL_SLIDERS] and [STRAIGHT_SLIDERS] as above
extern PER_THREAD Bitboard occ_r90;        // all men, file-major rotated layout
extern PER_THREAD Bitboard occ_h1a8;       // all men, packed h1-a8-parallel diagonals
extern PER_THREAD Bitboard occ_a1h8;       // all men, packed a1-h8-parallel diagonals
extern PER_THREAD int      piece_count[16]; // men per code; [WHITE]/[BLACK] material;
                                            // [WHITE_PIECES] and [BLACK_PIECES] as above
extern PER_THREAD int     white_king_sq;
extern PER_THREAD int     black_king_sq;
extern PER_THREAD int     side_to_move; // WHITE or BLACK
extern PER_THREAD HashKey hash_key;

// The pawn sets by name; macros, so that each thread reads its own board's (a reference is
// bound once, to the first thread's).
#define w_pawn (piece_sets[WHITE | PAWN])
#define b_pawn (piece_sets[BLACK | PAWN])

inline constexpr int piece_value[16] = {0, 100, 0, 300, 0, 300, 500, 900,
                                        0, 100, 0, 300, 0, 300, 500, 900};

// Zobrist keys, [PieceCode][Square]; row ESQ holds the castling/en-passant keys (1..47)
// and the side key (48). Points at the table in use once init_keys has run.
extern const HashKey (*zobrist)[64];
extern HashKey castle_ep_key[48]; // [castling rights 0..15 or en-passant square]; [0] is 0
extern HashKey side_key;

// The keys compiled into editions that carry them (a fixed generator, see zobrist_keys.cpp).
extern const HashKey compiled_keys[16][64];
// Fills 1024 keys from the C library's rand, five draws a key, in index order.
void fill_random_keys(HashKey (*keys)[64]);
// Chooses this program's key table (compiled in, or drawn from rand), then derives
// castle_ep_key and side_key from its row ESQ. Called by alloc_tables.
void init_keys();

// Recomputes every derived field from board, castle_rights[0], ep_square[0], side_to_move.
void rebuild_position();

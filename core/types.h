// Shared scalar types, piece codes, move-word layout and score constants.
#pragma once
#include <bit>
#include <cstdint>

using Square   = int;
using Bitboard = std::uint64_t;
using HashKey  = std::uint64_t;
using Move     = std::uint32_t;

// A move-list element: the generators write `move`, move ordering fills `score`.
struct ScoredMove {
    Move move;
    int  score;
};

// Piece codes: type in bits 0-2, colour in bit 3.
enum : int {
    ESQ    = 0,
    PAWN   = 1,
    KING   = 2,
    KNIGHT = 3,
    BISHOP = 5,
    ROOK   = 6,
    QUEEN  = 7,
    WHITE  = 0,
    BLACK  = 8,
    TYPE   = 7,
};

// Move kinds, bits 24-26 of a Move.
enum : int {
    NORMAL       = 0,
    CASTLE_SHORT = 1,
    CASTLE_LONG  = 2,
    EN_PASSANT   = 3,
    PROMOTION    = 4,
    DOUBLE_PUSH  = 5,
};

// Castling-rights bits.
enum : int {
    WHITE_SHORT = 1,
    WHITE_LONG  = 2,
    BLACK_SHORT = 4,
    BLACK_LONG  = 8,
};

// The board's globals (the Position, the per-ply state, the game record, the pins and the root
// moves) are one per thread in the programs built with VAROX_THREADS, varox 2's, whose search
// threads each play on a board of their own. The faithful editions have one thread and keep
// plain globals, which cost nothing to reach.
#ifdef VAROX_THREADS
#define PER_THREAD thread_local constinit
#else
#define PER_THREAD
#endif

// Scores, from the side to move's point of view.
inline constexpr int MATE       = 31000;
inline constexpr int MATE_BOUND = 30000;
inline constexpr int INFINITE   = 32767;
inline constexpr int MAX_PLY    = 64;
// The deepest line of varox 2's search, whose stack goes far beyond the faithful editions'.
inline constexpr int MAX_LINE = 128;

// Move lists: no position has more than 218 legal moves, so a list of MAX_MOVES holds any
// one position's moves and needs no overflow test.
inline constexpr int MAX_MOVES = 256;
// Entries of the per-ply state arrays: the game position, one for each ply a line can
// reach (in either search), and a spare.
inline constexpr int PLY_STATES = MAX_LINE + 2;

// Square names used by the board code and the tests.
// clang-format off
enum : int {
    A1, B1, C1, D1, E1, F1, G1, H1,
    A2, B2, C2, D2, E2, F2, G2, H2,
    A3, B3, C3, D3, E3, F3, G3, H3,
    A4, B4, C4, D4, E4, F4, G4, H4,
    A5, B5, C5, D5, E5, F5, G5, H5,
    A6, B6, C6, D6, E6, F6, G6, H6,
    A7, B7, C7, D7, E7, F7, G7, H7,
    A8, B8, C8, D8, E8, F8, G8, H8,
};
// clang-format on

// Move word: from 0-5, to 6-11, promotion type 12-14, captured 16-19, moving 20-23, kind 24-26.
// Code that builds or reads a word goes through these shifts and the functions below.
inline constexpr int TO_SHIFT        = 6;
inline constexpr int PROMOTION_SHIFT = 12;
inline constexpr int CAPTURED_SHIFT  = 16;
inline constexpr int MOVING_SHIFT    = 20;
inline constexpr int KIND_SHIFT      = 24;
// The number of from and to pairs, the range of move_squares.
inline constexpr int SQUARE_PAIRS = 64 * 64;

constexpr Move encode_move(int from, int to, int promotion, int captured, int moving, int kind) {
    return Move(from) | Move(to) << TO_SHIFT | Move(promotion) << PROMOTION_SHIFT |
           Move(captured) << CAPTURED_SHIFT | Move(moving) << MOVING_SHIFT |
           Move(kind) << KIND_SHIFT;
}
constexpr int move_from(Move m) {
    return int(m & 63);
}
constexpr int move_to(Move m) {
    return int(m >> TO_SHIFT & 63);
}
constexpr int move_promotion(Move m) {
    return int(m >> PROMOTION_SHIFT & 7);
}
constexpr int move_captured(Move m) {
    return int(m >> CAPTURED_SHIFT & 15);
}
constexpr int move_moving(Move m) {
    return int(m >> MOVING_SHIFT & 15);
}
constexpr int move_kind(Move m) {
    return int(m >> KIND_SHIFT & 7);
}
// The from and to fields as one number, from + 64 * to: the index of the history counters.
constexpr int move_squares(Move m) {
    return int(m & (SQUARE_PAIRS - 1));
}
// The from, to and promotion fields: what the move's coordinate text names.
constexpr Move move_text_fields(Move m) {
    return m & ((Move(1) << CAPTURED_SHIFT) - 1);
}
// Quiet: neither a promotion nor a capture.
constexpr bool move_is_quiet(Move m) {
    return (m & (Move(7) << PROMOTION_SHIFT | Move(15) << CAPTURED_SHIFT)) == 0;
}

static_assert(encode_move(E2, E4, 0, ESQ, PAWN, DOUBLE_PUSH) == 0x0510070C);
static_assert(encode_move(E1, G1, 0, ESQ, KING, CASTLE_SHORT) == 0x01200184);
static_assert(move_text_fields(0xFFFFFFFF) == 0xFFFF && move_squares(0xFFFFFFFF) == 0xFFF);
static_assert(move_is_quiet(~Move(0x000F7000)) && !move_is_quiet(Move(1) << 19));

inline int lowest_square(Bitboard b) {
    return std::countr_zero(b);
}
inline int count_men(Bitboard b) {
    return std::popcount(b);
}
constexpr Bitboard bit(int sq) {
    return Bitboard(1) << sq;
}

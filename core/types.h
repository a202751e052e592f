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

// Scores, from the side to move's point of view.
inline constexpr int MATE       = 31000;
inline constexpr int MATE_BOUND = 30000;
inline constexpr int INFINITE   = 32767;
inline constexpr int MAX_PLY    = 64;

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
constexpr Move encode_move(int from, int to, int promotion, int captured, int moving, int kind) {
    return Move(from) | Move(to) << 6 | Move(promotion) << 12 | Move(captured) << 16 |
           Move(moving) << 20 | Move(kind) << 24;
}
constexpr int move_from(Move m) {
    return int(m & 63);
}
constexpr int move_to(Move m) {
    return int(m >> 6 & 63);
}
constexpr int move_promotion(Move m) {
    return int(m >> 12 & 7);
}
constexpr int move_captured(Move m) {
    return int(m >> 16 & 15);
}
constexpr int move_moving(Move m) {
    return int(m >> 20 & 15);
}
constexpr int move_kind(Move m) {
    return int(m >> 24 & 7);
}
// The from, to and promotion fields: what the move's coordinate text names.
constexpr Move move_text_fields(Move m) {
    return m & 0xFFFF;
}
// Quiet: neither a promotion nor a capture.
constexpr bool move_is_quiet(Move m) {
    return (m & 0x000F7000u) == 0;
}

static_assert(encode_move(E2, E4, 0, ESQ, PAWN, DOUBLE_PUSH) == 0x0510070C);
static_assert(encode_move(E1, G1, 0, ESQ, KING, CASTLE_SHORT) == 0x01200184);

inline int lowest_square(Bitboard b) {
    return std::countr_zero(b);
}
inline int count_men(Bitboard b) {
    return std::popcount(b);
}
constexpr Bitboard bit(int sq) {
    return Bitboard(1) << sq;
}

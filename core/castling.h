// The squares of castling: where each right's king and rook stand and where they go, the
// squares that must be empty and those the king crosses, and the rights a move from or onto
// each square leaves. The faithful editions play the standard game only: their table is a
// constant, and the code that reads it compiles to its numbers. varox 2's board holds the
// table of the game its FEN set up (Chess960 too), one per thread as the Position: written only
// by the FEN reader (front/setup.cpp) and take_game (core/history.cpp), through set_castling.
// chess960_notation is written only by varox 2's option UCI_Chess960 (searcher2/engine.cpp).
#pragma once
#include "core/types.h"

// The entries of one right. A right's index in the table is the rank of its bit:
// 0 WHITE_SHORT, 1 WHITE_LONG, 2 BLACK_SHORT, 3 BLACK_LONG.
struct CastlingRight {
    Square   king_from, king_to, rook_from, rook_to;
    Bitboard empty;   // the squares that must be empty, the king and this rook aside
    Bitboard crossed; // the king's squares after its own, its destination included: none attacked
    Move     move;    // the castling move
};

struct CastlingTable {
    CastlingRight right[4];
    int           kept[64]; // [square] -> the rights a move from or onto it leaves standing
    // Some right's king or rook stands off the standard game's squares: castling may then find
    // the rook on its destination, the king on its own, or each on the other's.
    bool chess960;
};

// The squares from a to b, both included, on one rank.
constexpr Bitboard rank_span(Square a, Square b) {
    Bitboard span = 0;
    for (Square s = a < b ? a : b; s <= (a < b ? b : a); ++s)
        span |= bit(s);
    return span;
}

// The entries of right `index` for a king and a rook on these squares of their first rank.
constexpr CastlingRight castling_right(int index, Square king_from, Square rook_from) {
    const int     side  = index < 2 ? WHITE : BLACK;
    const int     kind  = index % 2 == 0 ? CASTLE_SHORT : CASTLE_LONG;
    const Square  first = side == WHITE ? A1 : A8;
    CastlingRight r{};
    r.king_from = king_from;
    r.rook_from = rook_from;
    r.king_to   = first + (kind == CASTLE_SHORT ? 6 : 2);
    r.rook_to   = first + (kind == CASTLE_SHORT ? 5 : 3);
    r.empty     = (rank_span(king_from, r.king_to) | rank_span(rook_from, r.rook_to)) &
              ~bit(king_from) & ~bit(rook_from);
    r.crossed = rank_span(king_from, r.king_to) & ~bit(king_from);
    r.move    = encode_move(king_from, r.king_to, 0, ESQ, side | KING, kind);
    return r;
}

// The table of kings and rooks on these squares; [index] of rook_from for each right.
constexpr CastlingTable castling_table(Square white_king, Square black_king,
                                       const Square (&rook_from)[4]) {
    CastlingTable t{};
    for (int i = 0; i < 4; ++i)
        t.right[i] = castling_right(i, i < 2 ? white_king : black_king, rook_from[i]);
    for (int& k : t.kept)
        k = 15;
    for (int i = 0; i < 4; ++i) {
        t.kept[t.right[i].king_from] &= ~(1 << i);
        t.kept[t.right[i].rook_from] &= ~(1 << i);
    }
    t.chess960 = white_king != E1 || black_king != E8 || rook_from[0] != H1 || rook_from[1] != A1 ||
                 rook_from[2] != H8 || rook_from[3] != A8;
    return t;
}

inline constexpr Square        STANDARD_ROOKS[4] = {H1, A1, H8, A8};
inline constexpr CastlingTable STANDARD_CASTLING = castling_table(E1, E8, STANDARD_ROOKS);
static_assert(STANDARD_CASTLING.right[0].move == 0x01200184 &&
              STANDARD_CASTLING.right[1].move == 0x02200084 &&
              STANDARD_CASTLING.right[2].move == 0x01A00FBC &&
              STANDARD_CASTLING.right[3].move == 0x02A00EBC);
static_assert(STANDARD_CASTLING.right[0].empty == (bit(F1) | bit(G1)) &&
              STANDARD_CASTLING.right[1].empty == (bit(B1) | bit(C1) | bit(D1)) &&
              STANDARD_CASTLING.right[1].crossed == (bit(C1) | bit(D1)));
static_assert(STANDARD_CASTLING.kept[E1] == (15 & ~(WHITE_SHORT | WHITE_LONG)) &&
              STANDARD_CASTLING.kept[H8] == (15 & ~BLACK_SHORT) && !STANDARD_CASTLING.chess960);

#ifdef VAROX_THREADS
// varox 2's: the table of this thread's game, and the notation of castling in its dialogue.
extern PER_THREAD CastlingTable castling;
// Castling written and read as the king taking its own rook, and the FEN's castling field read
// as Shredder-FEN or X-FEN.
extern bool chess960_notation;
inline void set_castling(const CastlingTable& table) {
    castling = table;
}
#else
inline constexpr CastlingTable castling          = STANDARD_CASTLING;
inline constexpr bool          chess960_notation = false;
// The faithful editions' table is the standard game's, a constant: there is nothing to set.
inline void set_castling(const CastlingTable&) {}
#endif

// The right a castling move plays: its colour's short or long one.
inline const CastlingRight& castling_of(Move m) {
    return castling.right[(move_moving(m) & BLACK) / 4 + move_kind(m) - CASTLE_SHORT];
}

constexpr bool is_castling(Move m) {
    return move_kind(m) == CASTLE_SHORT || move_kind(m) == CASTLE_LONG;
}

// The from, to and promotion fields that the move's text names (see move_text_fields):
// castling as the king's move to its destination, or with chess960_notation as the king
// taking its own rook.
inline Move text_fields(Move m) {
    if (chess960_notation && is_castling(m))
        return Move(move_from(m)) | Move(castling_of(m).rook_from) << TO_SHIFT;
    return move_text_fields(m);
}

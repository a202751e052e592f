// The compiled-in opening book. Its records are constant data (book/book_data.cpp, generated
// by varox-make-book); the state of the last lookup is private to book/book.cpp.
#pragma once
#include <cstdint>
#include "core/types.h"

struct BookEntry {
    std::uint64_t key;
    std::int8_t   weight[6];
    std::uint16_t move[6];
    std::uint8_t  zero[6];
};
static_assert(sizeof(BookEntry) == 32);

// The number of records after the header.
inline constexpr int BOOK_RECORDS = 923;
// [0] is the header: key = record count, move[0] = minimum number of men.
extern const BookEntry book_entries[BOOK_RECORDS + 1];

// The book's board image: [0..63] book piece codes, then the side to move and the en-passant
// square.
enum : int { BOOK_SIDE = 64, BOOK_EP = 65 };
using BookBoard = std::uint8_t[BOOK_EP + 1];

// Book piece codes: the castling rook is a rook on its corner whose right is still held.
enum : int {
    BOOK_PAWN          = 1,
    BOOK_KNIGHT        = 2,
    BOOK_BISHOP        = 3,
    BOOK_ROOK          = 4,
    BOOK_QUEEN         = 5,
    BOOK_KING          = 6,
    BOOK_CASTLING_ROOK = 7,
    BOOK_BLACK         = 8,
};

// A book move: from 0-5, to 6-11, promotion in book codes 12-14 (the squares where a Move
// has them).
constexpr int encode_book_move(int from, int to, int promotion) {
    return from | to << TO_SHIFT | promotion << PROMOTION_SHIFT;
}
constexpr int book_move_from(int m) {
    return m & 63;
}
constexpr int book_move_to(int m) {
    return m >> TO_SHIFT & 63;
}
constexpr int book_move_promotion(int m) {
    return m >> PROMOTION_SHIFT & 7;
}

// A legal move of root_moves drawn from the book by weight, or 0.
Move book_move();
// The book's move word of a move: its squares, and its promotion in book piece codes.
int           book_word(Move m);
std::uint64_t book_key(const BookBoard image);
int           book_find(std::uint64_t key);
bool          book_lookup(const BookBoard image);
int           book_pick(const BookBoard image);
// The book image of the current position, with the castling rights and en-passant square
// of `ply` (0 for the game position).
void fill_book_board(BookBoard image, int ply);
// Copies out the moves and weights of the last book_lookup (reversed if it used the reversed
// board); returns their count.
int book_loaded(std::uint16_t moves[6], int weights[6]);

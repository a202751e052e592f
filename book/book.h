// The compiled-in opening book.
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

// [0] is the header: key = record count, move[0] = minimum number of men.
extern const BookEntry book_entries[924];

// 0..63 book piece codes, 64 side to move, 65 en-passant square.
using BookBoard = std::uint8_t[66];

// A legal move of root_moves drawn from the book by weight, or 0.
Move          book_move();
std::uint64_t book_key(const BookBoard board);
int           book_find(std::uint64_t key);
bool          book_lookup(const BookBoard board);
int           book_pick(const BookBoard board);

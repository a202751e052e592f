// Opening book lookup. STUB: the book owner replaces this file.
#include "book/book.h"

Move          book_move() { return 0; }
std::uint64_t book_key(const BookBoard) { return 0; }
int           book_find(std::uint64_t) { return 0; }
bool          book_lookup(const BookBoard) { return false; }
int           book_pick(const BookBoard) { return 0; }

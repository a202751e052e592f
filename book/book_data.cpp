// Book records. STUB: replaced by the generated file.
#include "book/book.h"

const BookEntry book_entries[924] = {};

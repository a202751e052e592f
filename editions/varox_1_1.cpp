// Edition 1.1: as 1.2 without "help", with thinking times in milliseconds.
#include "book/book.h"
#include "editions/edition.h"
#include "searcher/think.h"

const Edition edition = {
    .name        = "varox v1.1",
    .has_help    = false,
    .time_in_ms  = true,
    .book_move   = book_move,
    .mate_stop   = true,
    .random_keys = false,
    .engine      = &faithful_engine,
    .bench_depth = 7,
    .datagen     = nullptr,
    .whole_ranks = false,
};

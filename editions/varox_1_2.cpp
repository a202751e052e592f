// Edition 1.2, the reference: help, centisecond thinking times, book, mate stop, fixed keys.
#include "book/book.h"
#include "editions/edition.h"
#include "searcher/think.h"

const Edition edition = {
    .name        = "varox v1.2",
    .has_help    = true,
    .time_in_ms  = false,
    .book_move   = book_move,
    .mate_stop   = true,
    .random_keys = false,
    .engine      = &faithful_engine,
    .bench_depth = 7,
    .datagen     = nullptr,
    .whole_ranks = false,
};

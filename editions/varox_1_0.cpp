// Edition 1.0: as 1.1 without a book or a mate stop, with keys drawn from rand at start-up.
#include "editions/edition.h"
#include "searcher/think.h"

const Edition edition = {
    .name        = "varox v1.0",
    .has_help    = false,
    .time_in_ms  = true,
    .book_move   = nullptr,
    .mate_stop   = false,
    .random_keys = true,
    .engine      = &faithful_engine,
    .bench_depth = 7,
    .datagen     = nullptr,
    .whole_ranks = false,
};

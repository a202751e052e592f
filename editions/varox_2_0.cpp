// Edition 2.0: varox 2, the selective search of searcher2/, behind the UCI front end. The
// settings of the xboard programs (help, time unit, mate stop) do not apply to it.
#include "book/book.h"
#include "editions/edition.h"
#include "datagen/datagen.h"
#include "seam/engine.h"
#include "searcher2/engine.h"

const Edition edition = {
    .name        = "varox v2.0",
    .has_help    = false,
    .time_in_ms  = true,
    .book_move   = book_move,
    .mate_stop   = false,
    .random_keys = false,
    .engine      = &varox2_engine,
    .bench_depth = 14,
    .datagen     = run_datagen,
    .whole_ranks = true,
};

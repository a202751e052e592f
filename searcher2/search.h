// varox 2's search on one thread: iterative deepening over the principal-variation search.
#pragma once
#include "searcher/limits.h"
#include "searcher/report.h"
#include "searcher2/worker.h"

namespace varox2 {

// Forgets every history, killer and counter move of the thread, and its settings; it stays
// the thread it was (main, talks).
void clear_worker(Worker& w);
// Searches the thread's game position (root_moves; those of the go's searchmoves when it
// lists any) under the go's limits and the worker's settings. A worker that talks reports its
// lines through report_printer and currmove_printer and polls through interface_check.
SearchResult run_search(Worker& w, const GoLimits& limits);

} // namespace varox2

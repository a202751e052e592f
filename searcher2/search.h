// varox 2's search on one thread: iterative deepening over the principal-variation search.
#pragma once
#include "searcher2/limits.h"
#include "searcher2/worker.h"

namespace varox2 {

// Forgets every history, killer and counter move of the thread.
void clear_worker(Worker& w);
// Searches the game position (root_moves) under the limits.
Result run_search(Worker& w, const Limits& limits, const Hooks& hooks);

} // namespace varox2

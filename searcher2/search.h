// varox 2's search on one thread: iterative deepening over the principal-variation search.
#pragma once
#include "seam/limits.h"
#include "seam/report.h"
#include "searcher2/worker.h"

namespace varox2 {

// Forgets every history, killer and counter move of the thread, and its settings; it stays
// the thread it was (main, talks, index) and keeps its table (whose entries it leaves).
void clear_worker(Worker& w);
// Searches the thread's game position (root_moves; those of the go's searchmoves when it
// lists any) under the go's limits and the worker's settings. A worker that talks reports its
// lines through report_printer and currmove_printer and polls through interface_check. In a
// group of threads the main one alone decides when the search ends (the engine then stops the
// others through the group's abort); each leaves its last completed iteration in done_depth,
// done_score and done_line.
SearchResult run_search(Worker& w, const GoLimits& limits);
// Fills what every thinking line of w's search carries beside its line: the positions the
// threads found in the endgame tables, the score as the tables show it, and with the
// UCI_ShowWDL setting the chances of a win, a draw and a loss. The board stands at the root.
void complete_report(const Worker& w, SearchReport& r);

} // namespace varox2

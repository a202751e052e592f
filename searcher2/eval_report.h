// varox 2's "eval" command: the evaluations of the game position, the network's and the
// hand-written terms' one by one, as a table for a person to read.
#pragma once

namespace varox2 {

struct Worker;

// Writes the hand-written evaluation's terms (its middle-game, end-game and blended values),
// its total, the network's evaluation and the endgame tables' result of the current Position,
// in centipawns from White's view; `network_in_use` says which evaluation the search uses.
// Uses w's evaluation state; not during a search.
void print_eval_report(Worker& w, bool network_in_use);

} // namespace varox2

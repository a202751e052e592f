// The search driver: iterative deepening, aspiration windows, thinking lines. iteration and
// last_score are written only by think(), and last_score also by the position setups
// (front/setup.cpp, front/uci.cpp), which reset it to 0 for a new game; thinking_printer only
// by a front end with a line format of its own (front/uci.cpp), once at start-up.
#pragma once
#include "core/types.h"

extern int iteration;
extern int last_score; // score of the last iteration inside its window; 0 after a setup

// Searches the game position and returns the best root move (0 when there is none).
Move think();
int  root_search(int alpha, int beta, int depth);
void print_thinking(int score, int marker);
// Writes one thinking line: print_thinking, the xboard form, unless a front end that speaks
// another protocol installs its own printer.
extern void (*thinking_printer)(int score, int marker);

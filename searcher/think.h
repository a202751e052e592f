// The faithful editions' search driver: iterative deepening, aspiration windows, the reports
// of its thinking lines and result. Its state is its own (searcher/think.cpp); front ends reach it
// through faithful_engine.
#pragma once
#include "seam/engine.h"

// The engine of the faithful editions: this driver, edition 1.2's search and its table.
extern const Engine faithful_engine;

// Searches the game position and returns the best root move (0 when there is none) with the
// score, nodes and expected reply.
SearchResult think();
int          root_search(int alpha, int beta, int depth);

// UCI's "go": its words read into the limits record that the timer and the search read.
#pragma once
#include "front/uci_input.h"
#include "seam/limits.h"

// Reads the words of a "go" line into `go`, the clock and increment of `us` (0 white, 1 black)
// among them, and tells the user of every word it cannot use ("mate" unless the engine has a
// mate_search). True when the line has a "searchmoves" list, legal moves or not.
bool read_go(const Words& w, int us, GoLimits& go, bool mate_search);

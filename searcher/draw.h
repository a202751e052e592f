// Draw tests: repetition, fifty-move rule, insufficient material.
#pragma once
#include "core/types.h"

// [ply] -> the key of the position at that ply of the search line, [0] the game position;
// what the repetition test compares. Written by the search as it enters each node
// (search() in searcher/search.cpp, root_search() in searcher/think.cpp).
extern HashKey ply_key[MAX_PLY];

// Whether the position at `ply` stood before since the last capture or pawn move, in the
// search line or the game: one earlier occurrence is enough with one_enough, else two.
bool is_repetition(int ply, bool one_enough);
// Bit 0: white can still mate; bit 1: black can. 0 is a draw.
int mating_material();
// Whether no sequence of legal moves can mate, asked only where mating_material() found
// neither side able to force one: a lone knight or bishop, or bishops all on one colour.
bool mate_is_impossible();
bool node_is_draw(int ply);

// Draw tests: repetition, fifty-move rule, insufficient material.
#pragma once

bool is_repetition(int ply, bool one_enough);
// Bit 0: white can still mate; bit 1: black can. 0 is a draw.
int  mating_material();
bool node_is_draw(int ply);

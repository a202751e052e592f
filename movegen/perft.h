// Leaf count of the legal move tree, shared by the perft tool, the perft suite and varox 2's
// "go perft".
#pragma once
#include <cstdint>
#include "core/move.h"
#include "movegen/gen.h"

// Leaves `depth` plies below the position at `ply` (its moves generated at list).
// The generators are strictly legal, so the last ply is counted without being made.
inline std::uint64_t perft(int ply, int depth, ScoredMove* list) {
    if (depth == 0)
        return 1;
    ScoredMove* end = gen_legal(list, ply);
    if (depth == 1)
        return std::uint64_t(end - list);
    std::uint64_t leaves = 0;
    for (ScoredMove* m = list; m != end; ++m) {
        make_move(ply, m->move);
        leaves += perft(ply + 1, depth - 1, end);
        unmake_move(ply, m->move);
    }
    return leaves;
}

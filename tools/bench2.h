// varox 2's bench: fixed-depth searches of the bench positions (front/bench_positions.txt),
// each from a fresh engine state as after a new game, summing the nodes.
#pragma once
#include <cstdint>
#include <cstdio>
#include "core/text.h"
#include "front/setup.h"
#include "searcher/timer.h"
#include "searcher2/engine.h"

// The depth at which varox 2's bench signature is taken.
inline constexpr int BENCH2_DEPTH = 14;

inline const char* const bench2_positions[] = {
#include "front/bench_positions.txt"
};

struct Bench2Run {
    std::int64_t nodes; // the signature; -1 after a refused position
    std::int64_t ms;    // at least 1
};

// Runs the bench at `depth`; with `verbose` prints a line per position.
inline Bench2Run run_bench2(int depth, bool verbose) {
    varox2::init();
    varox2::Limits limits;
    limits.depth = depth;
    const varox2::Hooks hooks;
    std::int64_t        total = 0;
    std::int64_t        spent = 0;
    int                 index = 0;
    for (const char* fen : bench2_positions) {
        ++index;
        if (!set_position(fen)) {
            std::printf("Position %2d refused (%s): %s\n", index, setboard_error, fen);
            return {-1, 1};
        }
        varox2::new_game();
        const std::int64_t   start  = current_tick();
        const varox2::Result result = varox2::think(limits, hooks);
        spent += current_tick() - start;
        total += result.nodes;
        if (verbose)
            std::printf("Position %2d: %12lld nodes  %-6s %6d  %s\n", index,
                        static_cast<long long>(result.nodes), move_to_text(result.best),
                        result.score, fen);
    }
    return {total, spent > 0 ? spent : 1};
}

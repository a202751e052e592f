// The bench's positions and their searches, shared by varox-bench, varox-uci's bench and the
// signature test so that all count exactly the same searches (set up with
// set_fixed_depth_search).
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include "core/text.h"
#include "front/main.h"
#include "front/setup.h"
#include "searcher/limits.h"
#include "searcher/search.h"
#include "searcher/think.h"
#include "searcher/timer.h"
#include "searcher/tt.h"

inline const char* const bench_positions[] = {
#include "tools/bench_positions.txt"
};

// Searches each bench position with the settings in force and prints a line for each;
// returns the summed node count, or -1 after a position that set_position refused.
inline std::int64_t search_bench_positions() {
    std::int64_t total = 0;
    int          index = 0;
    for (const char* fen : bench_positions) {
        ++index;
        if (!set_position(fen)) {
            std::printf("Position %2d refused (%s): %s\n", index, setboard_error, fen);
            return -1;
        }
        const Move best = think();
        total += nodes;
        std::printf("Position %2d: %12lld nodes  %-6s %s\n", index, static_cast<long long>(nodes),
                    move_to_text(best), fen);
    }
    return total;
}

struct BenchRun {
    std::int64_t nodes; // the signature; -1 after a refused position
    std::int64_t ms;    // the searches alone, at least 1
    std::int64_t nodes_per_second() const { return nodes * 1000 / ms; }
};

// Starts the engine with a table of `megabytes` and times the bench's searches to `depth`.
inline BenchRun run_bench(int depth, int megabytes) {
    start_engine(megabytes);
    // The bench times the search alone: the table's pages are all taken before the clock.
    tt_make_ready();
    set_fixed_depth_search(depth);
    const std::int64_t start   = current_tick();
    const std::int64_t total   = search_bench_positions();
    const std::int64_t elapsed = current_tick() - start;
    return {total, elapsed > 0 ? elapsed : 1};
}

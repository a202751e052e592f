// The bench's positions and their timed, fixed-depth searches.
#include "front/bench.h"
#include <cstdio>
#include "core/text.h"
#include "editions/edition.h"
#include "front/main.h"
#include "front/setup.h"
#include "seam/engine.h"
#include "seam/limits.h"
#include "searcher/timer.h"

const char* const bench_positions[] = {
#include "front/bench_positions.txt"
};
const int bench_position_count = int(sizeof bench_positions / sizeof bench_positions[0]);

std::int64_t search_bench_positions() {
    std::int64_t total = 0;
    for (int index = 1; index <= bench_position_count; ++index) {
        const char* const fen = bench_positions[index - 1];
        if (!set_position(fen)) {
            std::printf("Position %2d refused (%s): %s\n", index, setboard_error, fen);
            return -1;
        }
        // Each position is searched as by a freshly started program.
        edition.engine->new_game();
        const SearchResult result = edition.engine->think();
        total += result.nodes;
        std::printf("Position %2d: %12lld nodes  %-6s %s\n", index,
                    static_cast<long long>(result.nodes), move_to_text(result.best), fen);
    }
    return total;
}

BenchRun run_bench(int depth, int megabytes) {
    start_engine(megabytes);
    // The bench times the search alone: the table's pages are all taken before the clock.
    edition.engine->make_ready();
    set_fixed_depth_search(depth);
    const std::int64_t start   = current_tick();
    const std::int64_t total   = search_bench_positions();
    const std::int64_t elapsed = current_tick() - start;
    return {total, elapsed > 0 ? elapsed : 1};
}

// varox-bench [depth [megabytes]]: fixed-depth searches of the bench positions; prints the node
// counts, their sum (the bench signature) and the speed.
#include <sys/mman.h>
#include <cstdio>
#include <cstdlib>
#include "core/text.h"
#include "front/main.h"
#include "front/setup.h"
#include "searcher/limits.h"
#include "searcher/search.h"
#include "searcher/think.h"
#include "searcher/timer.h"
#include "searcher/tt.h"
#include "tools/bench_setup.h"

namespace {

constexpr int DEFAULT_DEPTH   = 7;
constexpr int DEFAULT_HASH_MB = 16;

} // namespace

int main(int argc, char** argv) {
    const int depth     = argc > 1 ? std::atoi(argv[1]) : DEFAULT_DEPTH;
    const int megabytes = argc > 2 ? std::atoi(argv[2]) : DEFAULT_HASH_MB;
    // The signature is that of the default table; another size changes the node counts.
    if (depth < 1 || megabytes < 4 || megabytes > 4095) {
        std::fprintf(stderr, "usage: varox-bench [depth >= 1 [megabytes 4..4095]]\n");
        return 2;
    }
    start_engine(megabytes);
    // The engine's table is handed out by the system page by page as the search first
    // touches it; the bench times the search, so it takes the pages before the clock starts.
    madvise(tt_table, (tt_index_mask + std::size_t(2)) * sizeof(TTEntry), MADV_POPULATE_WRITE);
    set_fixed_depth_search(depth);

    const std::int64_t start = current_tick();
    const std::int64_t total = search_bench_positions();
    if (total < 0)
        return 1;
    const std::int64_t elapsed = current_tick() - start;
    std::printf("Total nodes: %lld\n", static_cast<long long>(total));
    std::printf("Time (ms): %lld\n", static_cast<long long>(elapsed));
    std::printf("Nodes/second: %lld\n",
                static_cast<long long>(total * 1000 / (elapsed > 0 ? elapsed : 1)));
    engine_exit(0);
}

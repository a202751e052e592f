// varox-uci: the engine of edition 1.2 behind the UCI front end; "varox-uci bench [DEPTH]"
// runs the fixed-depth bench of varox-bench instead.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "core/text.h"
#include "front/main.h"
#include "front/setup.h"
#include "front/uci.h"
#include "searcher/limits.h"
#include "searcher/search.h"
#include "searcher/think.h"
#include "searcher/timer.h"
#include "tools/bench_setup.h"

namespace {

constexpr int BENCH_DEPTH = 7;

// The searches of varox-bench, node for node; the last line is the form engine-testing
// frameworks read.
int run_bench(const char* depth_text) {
    const int depth = depth_text ? std::atoi(depth_text) : BENCH_DEPTH;
    if (depth < 1) {
        std::fprintf(stderr, "usage: varox-uci bench [depth >= 1]\n");
        return 2;
    }
    start_engine(16);
    set_fixed_depth_search(depth);

    const std::int64_t start = current_tick();
    const std::int64_t total = search_bench_positions();
    if (total < 0)
        return 1;
    const std::int64_t elapsed = current_tick() - start;
    std::printf("%lld nodes %lld nps\n", static_cast<long long>(total),
                static_cast<long long>(total * 1000 / (elapsed > 0 ? elapsed : 1)));
    engine_exit(0);
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "bench") == 0)
        return run_bench(argc > 2 ? argv[2] : nullptr);
    if (argc > 1) {
        std::fprintf(stderr, "usage: varox-uci [bench [DEPTH]]\n");
        return 2;
    }
    uci_start();
    uci_loop();
    engine_exit(0);
}

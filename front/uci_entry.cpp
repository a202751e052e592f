// varox-uci: the engine of edition 1.2 behind the UCI front end; "varox-uci bench [DEPTH]"
// runs the fixed-depth bench of varox-bench instead.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "front/main.h"
#include "front/uci.h"
#include "searcher/engine.h"
#include "front/bench.h"

namespace {

// The searches of varox-bench, node for node; the last line is the form engine-testing
// frameworks read.
int bench_command(const char* depth_text) {
    const int depth = depth_text ? std::atoi(depth_text) : BENCH_DEPTH;
    if (depth < 1) {
        std::fprintf(stderr, "usage: varox-uci bench [depth >= 1]\n");
        return 2;
    }
    const BenchRun run = run_bench(depth, TABLE_DEFAULT_MB);
    if (run.nodes < 0)
        return 1;
    std::printf("%lld nodes %lld nps\n", static_cast<long long>(run.nodes),
                static_cast<long long>(run.nodes_per_second()));
    engine_exit(0);
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "bench") == 0)
        return bench_command(argc > 2 ? argv[2] : nullptr);
    if (argc > 1) {
        std::fprintf(stderr, "usage: varox-uci [bench [DEPTH]]\n");
        return 2;
    }
    uci_start();
    uci_loop();
    engine_exit(0);
}

// varox-bench [depth [megabytes]]: fixed-depth searches of the bench positions; prints the node
// counts, their sum (the bench signature) and the speed.
#include <cstdio>
#include <cstdlib>
#include "front/main.h"
#include "editions/edition.h"
#include "front/bench.h"
#include "seam/engine.h"

int main(int argc, char** argv) {
    const int depth     = argc > 1 ? std::atoi(argv[1]) : edition.bench_depth;
    const int megabytes = argc > 2 ? std::atoi(argv[2]) : TABLE_DEFAULT_MB;
    // The signature is that of the default table; another size changes the node counts.
    if (depth < 1 || megabytes < TABLE_MIN_MB || megabytes > TABLE_MAX_MB) {
        std::fprintf(stderr, "usage: varox-bench [depth >= 1 [megabytes %d..%d]]\n", TABLE_MIN_MB,
                     TABLE_MAX_MB);
        return 2;
    }
    const BenchRun run = run_bench(depth, megabytes);
    if (run.nodes < 0)
        return 1;
    std::printf("Total nodes: %lld\n", static_cast<long long>(run.nodes));
    std::printf("Time (ms): %lld\n", static_cast<long long>(run.ms));
    std::printf("Nodes/second: %lld\n", static_cast<long long>(run.nodes_per_second()));
    engine_exit(0);
}

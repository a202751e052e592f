// varox-bench [depth [megabytes]]: fixed-depth searches of the bench positions; prints the node
// counts, their sum (the bench signature) and the speed.
#include <cstdio>
#include <cstdlib>
#include "front/main.h"
#include "front/bench.h"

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
    const BenchRun run = run_bench(depth, megabytes);
    if (run.nodes < 0)
        return 1;
    std::printf("Total nodes: %lld\n", static_cast<long long>(run.nodes));
    std::printf("Time (ms): %lld\n", static_cast<long long>(run.ms));
    std::printf("Nodes/second: %lld\n", static_cast<long long>(run.nodes_per_second()));
    engine_exit(0);
}

// The UCI programs (varox-uci, varox2): the edition's engine behind the UCI front end;
// "PROGRAM bench [DEPTH]" runs the edition's fixed-depth bench instead, and "varox2 datagen
// ..." varox 2's data generator.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "editions/edition.h"
#include "front/bench.h"
#include "front/main.h"
#include "front/uci.h"
#include "searcher/engine.h"

namespace {

// The program's name as its user typed it, for the usage lines.
const char* program = "varox-uci";

// The searches of the edition's bench program, node for node; the last line is the form
// engine-testing frameworks read.
int bench_command(const char* depth_text) {
    const int depth = depth_text ? std::atoi(depth_text) : edition.bench_depth;
    if (depth < 1) {
        std::fprintf(stderr, "usage: %s bench [depth >= 1]\n", program);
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
    if (argc > 0 && argv[0])
        program = argv[0];
    if (argc > 1 && std::strcmp(argv[1], "bench") == 0)
        return bench_command(argc > 2 ? argv[2] : nullptr);
    if (argc > 1 && std::strcmp(argv[1], "datagen") == 0 && edition.datagen)
        return edition.datagen(argc - 2, argv + 2);
    if (argc > 1) {
        std::fprintf(stderr, "usage: %s [bench [DEPTH]]\n", program);
        return 2;
    }
    uci_start();
    uci_loop();
    engine_exit(0);
}

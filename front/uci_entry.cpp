// The UCI programs (varox-uci, varox2): the edition's engine behind the UCI front end;
// "PROGRAM bench [DEPTH]" runs the edition's fixed-depth bench instead, and "varox2 datagen
// ..." varox 2's data generator.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include "editions/edition.h"
#include "front/main.h"
#include "front/uci.h"
#include "front/uci_input.h"

namespace {

// The program's name as its user typed it, for the usage lines.
const char* program = "varox-uci";

// The searches of the edition's bench program, node for node, as the dialogue's "bench" makes
// them; the last line is the form engine-testing frameworks read. The depth is read as the
// dialogue reads it: a whole number of at least 1, one beyond what an int holds the largest
// (the deepest search), never another.
int bench_command(const char* depth_text) {
    std::int64_t depth = edition.bench_depth;
    if (depth_text && (!parse_number(depth_text, depth) || depth < 1)) {
        std::fprintf(stderr, "%s: bench takes a depth of at least 1, not '%s'\n", program,
                     quoted(depth_text).c_str());
        std::fprintf(stderr, "usage: %s bench [depth >= 1]\n", program);
        return 2;
    }
    uci_start();
    engine_exit(uci_bench(clamp_int(depth, 1, INT32_MAX)) < 0 ? 1 : 0);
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
        if (edition.datagen)
            std::fprintf(stderr,
                         "       %s datagen [SETTING VALUE]... output FILE\n"
                         "       %s datagen convert IN OUT\n",
                         program, program);
        return 2;
    }
    uci_start();
    uci_loop();
    engine_exit(0);
}

// libFuzzer target, the UCI twin of fuzz_commands: arbitrary bytes as the standard input of
// the UCI loop, read through a pipe by the same reader, during searches too.
#include <unistd.h>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include "editions/edition.h"
#include "front/uci.h"
#include "seam/engine.h"
#include "searcher/timer.h"

namespace {

// A pipe holds this much without a reader; the smoke run's inputs are far shorter.
constexpr std::size_t PIPE_ROOM = 60000;
// Enough for a few iterations of every search, few enough to keep each input quick: a
// "go depth 60" or "go movetime 100000" would otherwise run its course.
constexpr std::int64_t NODE_CAP = 5000;

bool capped_check() {
    return uci_check_input() || edition.engine->progress().nodes >= NODE_CAP;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Boards and info lines would bury the fuzzer's own report.
    if (!std::freopen("/dev/null", "w", stdout))
        return 1;
    uci_start();
    // "setoption name Hash value 4095" would fill two gigabytes for every such input.
    hash_limit_mb   = 16;
    interface_check = capped_check;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    int ends[2];
    if (pipe(ends) != 0)
        return 0;
    // All of the input is there at once and then it ends, so every search that waits for a
    // "stop" ends at its first look at the input.
    const std::size_t length = size < PIPE_ROOM ? size : PIPE_ROOM;
    const ssize_t     sent   = length ? write(ends[1], data, length) : 0;
    close(ends[1]);
    if (sent == ssize_t(length)) {
        uci_set_input(ends[0]);
        uci_reset();
        uci_loop();
    }
    close(ends[0]);
    return 0;
}

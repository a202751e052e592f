// libFuzzer target: arbitrary bytes given to the command loop as lines of standard input.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include "front/commands.h"
#include "front/main.h"
#include "seam/limits.h"

namespace {

// One read of the command loop takes at most this many characters.
constexpr std::size_t LINE_LIMIT = 511;
// Deep enough to run the whole search, shallow enough to keep each input fast.
constexpr int DEPTH_CAP = 2;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Diagrams and protocol lines would bury the fuzzer's own report.
    if (!std::freopen("/dev/null", "w", stdout))
        return 1;
    start_engine(4);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Every input starts from a freshly started engine, its depth capped.
    reset_session();
    limits.depth = DEPTH_CAP;
    // The loop gets one read at a time, cut exactly where fgets would cut, so that the
    // depth can be capped again before the next line: "sd 60" then "go" must stay quick.
    std::size_t at = 0;
    while (at < size) {
        std::size_t end = at;
        while (end < size && end - at < LINE_LIMIT && data[end] != '\n')
            ++end;
        if (end < size && end - at < LINE_LIMIT)
            ++end; // the line end belongs to the line
        std::FILE* input = fmemopen(const_cast<std::uint8_t*>(data + at), end - at, "r");
        if (!input)
            break;
        run_commands(input);
        std::fclose(input);
        if (limits.depth > DEPTH_CAP)
            limits.depth = DEPTH_CAP;
        at = end;
    }
    return 0;
}

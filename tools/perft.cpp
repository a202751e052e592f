// varox-perft DEPTH [FEN words...]: leaf counts of the legal move tree, per root move.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include "core/move.h"
#include "core/text.h"
#include "front/main.h"
#include "front/setup.h"
#include "movegen/perft.h"

// Deep enough for any depth anyone will wait for; the per-ply arrays hold 64 plies.
static constexpr int MAX_DEPTH = 60;
static ScoredMove    move_lists[MAX_DEPTH * MAX_MOVES];

static int usage() {
    std::fprintf(stderr, "usage: varox-perft DEPTH [FEN words...]   (DEPTH 0..%d)\n", MAX_DEPTH);
    return 2;
}

int main(int argc, char** argv) {
    if (argc < 2)
        return usage();
    int depth = 0;
    for (const char* p = argv[1]; *p; ++p) {
        if (*p < '0' || *p > '9' || depth > MAX_DEPTH)
            return usage();
        depth = depth * 10 + (*p - '0');
    }
    if (argv[1][0] == 0 || depth > MAX_DEPTH)
        return usage();

    std::string fen;
    for (int i = 2; i < argc; ++i) {
        if (i > 2)
            fen += ' ';
        fen += argv[i];
    }

    start_engine(4);
    if (!set_position(argc > 2 ? fen.c_str() : START_FEN)) {
        std::fprintf(stderr, "Error (%s): setboard\n", setboard_error);
        return 2;
    }

    const auto    start  = std::chrono::steady_clock::now();
    std::uint64_t leaves = 0;
    if (depth == 0) {
        leaves = 1;
    } else {
        ScoredMove* end = gen_legal(move_lists, 0);
        for (ScoredMove* m = move_lists; m != end; ++m) {
            make_move(0, m->move);
            const std::uint64_t count = perft(1, depth - 1, end);
            unmake_move(0, m->move);
            std::printf("%s %llu\n", move_to_text(m->move), (unsigned long long)count);
            leaves += count;
        }
    }
    const long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::steady_clock::now() - start)
                             .count();
    std::printf("%llu nodes in %lld ms\n", (unsigned long long)leaves, ms);
    engine_exit(0);
}

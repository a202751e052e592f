// varox-nnue-bench [FILE]: the speed of varox 2's network evaluation (searcher2/nnue.h) with the
// built-in network or the one in FILE: nanoseconds per refresh, per update of each kind of move,
// per evaluation and per copy for a null move, for the build's kernels and the portable ones.
#include <chrono>
#include <cstdio>
#include <memory>
#include "core/move.h"
#include "front/main.h"
#include "front/setup.h"
#include "movegen/gen.h"
#include "searcher2/nnue.h"

using namespace varox2;

namespace {

volatile int sink; // keeps the results from being optimised away

// Nanoseconds per call of f, over enough calls to take about a fifth of a second.
template <typename F> double time_ns(F f) {
    using Clock     = std::chrono::steady_clock;
    long long calls = 1000;
    for (;;) {
        const auto start = Clock::now();
        for (long long i = 0; i < calls; ++i)
            f();
        const double ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
        if (ns > 2e8)
            return ns / double(calls);
        calls *= 4;
    }
}

// The first legal move of the position at ply 0 whose kind is `kind` (a capture for NORMAL
// when `capture`), or 0.
Move find_move(int kind, bool capture) {
    ScoredMove        list[MAX_MOVES];
    const ScoredMove* end = gen_legal(list, 0);
    for (const ScoredMove* s = list; s != end; ++s)
        if (move_kind(s->move) == kind && (move_captured(s->move) != ESQ) == capture)
            return s->move;
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    start_engine(16);
    if (argc > 1) {
        const char* error = nullptr;
        if (!load_network(argv[1], &error)) {
            std::fprintf(stderr, "varox-nnue-bench: %s: %s\n", argv[1], error);
            return 1;
        }
    }
    const auto   accs   = std::make_unique<Accumulator[]>(2);
    Accumulator &parent = accs[0], &child = accs[1];
    std::printf("network: %d hidden neurons, %d output buckets; build's kernels: %s\n", NNUE_HIDDEN,
                NNUE_BUCKETS, NNUE_KERNELS);
    set_position("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
    nnue_refresh(parent);
    std::printf("%-32s %8.1f ns   portable %8.1f ns\n", "refresh (32 men)",
                time_ns([&] { nnue_refresh(child); }),
                time_ns([&] { nnue_portable::refresh(child); }));
    struct Kind {
        const char* name;
        int         kind;
        bool        capture;
    };
    const Kind kinds[] = {{"update: quiet move", NORMAL, false},
                          {"update: capture", NORMAL, true},
                          {"update: castling", CASTLE_SHORT, false}};
    for (const Kind& k : kinds) {
        const Move m = find_move(k.kind, k.capture);
        std::printf("%-32s %8.1f ns   portable %8.1f ns\n", k.name,
                    time_ns([&] { nnue_update(parent, child, m); }),
                    time_ns([&] { nnue_portable::update(parent, child, m); }));
    }
    std::printf(
        "%-32s %8.1f ns   portable %8.1f ns\n", "evaluate",
        time_ns([&] { sink = nnue_evaluate(parent, WHITE, nnue_position_bucket()); }),
        time_ns([&] { sink = nnue_portable::evaluate(parent, WHITE, nnue_position_bucket()); }));
    std::printf("%-32s %8.1f ns\n", "copy (null move)", time_ns([&] { child = parent; }));

    // A line as a search walks it: push, evaluate, pop, over the legal moves of the root.
    const auto        stack = std::make_unique<AccumulatorStack>();
    ScoredMove        list[MAX_MOVES];
    const ScoredMove* end = gen_legal(list, 0);
    nnue_reset(*stack);
    const double per_move = time_ns([&] {
        for (const ScoredMove* s = list; s != end; ++s) {
            nnue_push(*stack, s->move);
            sink = nnue_evaluate(*stack, BLACK);
            nnue_pop(*stack);
        }
    });
    std::printf("%-32s %8.1f ns\n", "push, evaluate, pop", per_move / double(end - list));
    engine_exit(0);
}

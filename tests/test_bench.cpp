// A shallow bench signature for every build, the sanitizer build too: fixed-depth searches of
// the bench positions, summed node counts. The signatures the commits quote (depth 7, one per
// edition) are pinned in tests/bench_signatures.txt.
#include <gtest/gtest.h>
#include <cstdint>
#include "front/setup.h"
#include "seam/limits.h"
#include "searcher/think.h"
#include "front/bench.h"
#include "searcher2/engine.h"

namespace {

// Edition 1.2 keys and mate stop; `varox-bench 5` prints the same sum.
constexpr int          SIGNATURE_DEPTH = 5;
constexpr std::int64_t SIGNATURE       = 1334090;
// varox 2's engine; `varox-bench-2.0 8` prints the same sum.
constexpr int          SIGNATURE_2_DEPTH = 8;
constexpr std::int64_t SIGNATURE_2       = 286692;

} // namespace

TEST(Bench, SignatureIsUnchanged) {
    set_fixed_depth_search(SIGNATURE_DEPTH);
    std::int64_t total = 0;
    for (int i = 0; i < bench_position_count; ++i) {
        const char* const fen = bench_positions[i];
        SCOPED_TRACE(fen);
        ASSERT_TRUE(set_position(fen)) << setboard_error;
        total += think().nodes;
    }
    EXPECT_EQ(total, SIGNATURE);
    restore_default_settings();
}

TEST(Bench, Varox2SignatureIsUnchanged) {
    varox2::init();
    set_fixed_depth_search(SIGNATURE_2_DEPTH);
    std::int64_t total = 0;
    for (int i = 0; i < bench_position_count; ++i) {
        const char* const fen = bench_positions[i];
        SCOPED_TRACE(fen);
        ASSERT_TRUE(set_position(fen)) << setboard_error;
        varox2::new_game();
        total += varox2::think().nodes;
    }
    EXPECT_EQ(total, SIGNATURE_2);
    restore_default_settings();
}

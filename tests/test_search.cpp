// The search: shortest mates and the best root move, through the driver at a fixed depth.
#include <gtest/gtest.h>
#include "core/text.h"
#include "front/setup.h"
#include "movegen/gen.h"
#include "searcher/search.h"
#include "searcher/think.h"
#include "tests/helpers.h"

TEST(Search, FindsTheShortestMate) {
    const struct {
        const char* fen;
        const char* move; // "" when several moves mate as fast
        int         score;
    } cases[] = {
        {"k7/8/1K6/8/8/8/8/7R w - - 0 1", "h1h8", MATE - 1},
        {"6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", "d1d8", MATE - 1},
        {"2k5/8/1K6/8/8/8/8/7R w - - 0 1", "", MATE - 3},
        {"k7/8/8/8/8/8/6R1/5R1K w - - 0 1", "", MATE - 3},
        {"8/8/8/8/8/k7/8/K1R4R w - - 0 1", "", MATE - 5},
        // Being mated: the search runs to its depth and reports the longest defence.
        {"7k/8/6K1/8/8/8/8/R7 b - - 0 1", "h8g8", -(MATE - 2)},
        {"6k1/8/6K1/8/8/8/8/7R b - - 0 1", "g8f8", -(MATE - 4)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        ASSERT_TRUE(set_position(c.fen)) << setboard_error;
        set_fixed_depth_search(7);
        const SearchResult result = think();
        if (*c.move) {
            EXPECT_STREQ(move_to_text(result.best), c.move);
        }
        EXPECT_EQ(result.score, c.score);
    }
}

TEST(Search, RootKeepsTheBestMoveFirst) {
    const struct {
        const char* fen;
        const char* move;
    } cases[] = {
        // Free material is taken, a hanging queen is saved.
        {"4k3/8/8/3q4/4P3/8/8/4K3 w - - 0 1", "e4d5"},
        {"4k3/8/8/3q4/8/2N5/8/4K3 b - - 0 1", ""},
        {"r1bqkbnr/pppp1ppp/2n5/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 0 1", "h5f7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        ASSERT_TRUE(set_position(c.fen)) << setboard_error;
        set_fixed_depth_search(4);
        const SearchResult result = think();
        EXPECT_EQ(result.best, root_moves[0].move);
        EXPECT_EQ(result.best, pv_table[0][0]);
        if (*c.move)
            EXPECT_STREQ(move_to_text(result.best), c.move);
        else
            EXPECT_GT(result.score, 300) << move_to_text(result.best);
    }
}

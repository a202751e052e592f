// Draw tests: repetition along the search line and the game, fifty moves, mating material.
#include <gtest/gtest.h>
#include "core/move.h"
#include "front/setup.h"
#include "searcher/draw.h"
#include "tests/helpers.h"

TEST(Repetition, LooksBackEvenDistancesWithinTheFiftyMoveCounter) {
    const char* rooks = "4k2r/8/8/8/8/8/8/R3K3 w - - 0 1";
    const struct {
        const char* name;
        const char* fen;
        const char* game;  // moves played into the game before the search line
        const char* line;  // moves of the search line
        int         fifty; // overrides the counter of the last ply when not negative
        bool        once;  // is_repetition with one earlier occurrence enough
        bool        twice; // ... with two needed
    } cases[] = {
        {"ply 4 repeats the root", START_FEN, "", "g1f3 g8f6 f3g1 f6g8", -1, true, false},
        {"counter 3 looks nowhere", START_FEN, "", "g1f3 g8f6 f3g1 f6g8", 3, false, false},
        {"ply 2 repeats the game", START_FEN, "g1f3 g8f6", "f3g1 f6g8", -1, true, false},
        {"twice in the game", START_FEN, "g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1", "f6g8", -1, true,
         true},
        {"ten plies back", rooks, "", "a1a2 h8h7 a2a3 h7h6 a3a4 h6h5 a4a5 h5h4 a5a1 h4h8", -1, true,
         false},
        {"ten plies back, counter 9", rooks, "",
         "a1a2 h8h7 a2a3 h7h6 a3a4 h6h5 a4a5 h5h4 a5a1 h4h8", 9, false, false},
        {"history exhausted", START_FEN, "", "g1f3 g8f6", 8, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(set_position(c.fen));
        play_moves(c.game);
        const int ply = make_line(c.line);
        if (c.fifty >= 0)
            fifty[ply] = c.fifty;
        EXPECT_EQ(is_repetition(ply, true), c.once);
        EXPECT_EQ(is_repetition(ply, false), c.twice);
    }
}

TEST(NodeIsDraw, CombinesRepetitionFiftyMovesAndMaterial) {
    const struct {
        const char* name;
        const char* fen;
        const char* game;
        const char* line;
        bool        draw;
    } cases[] = {
        {"ply 4 repeats the root", START_FEN, "", "g1f3 g8f6 f3g1 f6g8", true},
        {"ply 1 seen once before", START_FEN, "g1f3 g8f6 f3g1", "f6g8", false},
        {"ply 1 seen twice before", START_FEN, "g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1", "f6g8", true},
        {"fifty, quiet", "7k/8/8/6K1/8/8/8/R7 w - - 99 80", "", "a1a2", true},
        {"fifty, check with a way out", "7k/8/8/6K1/8/8/8/R7 w - - 99 80", "", "a1a8", true},
        {"fifty, checkmate", "7k/8/6K1/8/8/8/8/R7 w - - 99 80", "", "a1a8", false},
        {"bare kings", "4k3/8/8/8/8/8/3r4/4K3 w - - 0 1", "", "e1d2", true},
        {"rook left", "4k3/8/8/8/8/8/3r4/4K3 w - - 0 1", "", "e1f1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(set_position(c.fen));
        play_moves(c.game);
        EXPECT_EQ(node_is_draw(make_line(c.line)), c.draw);
    }
}

TEST(MatingMaterial, TellsWhichColourCanStillMate) {
    const struct {
        const char* fen;
        int         sides;
    } cases[] = {
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", 0},     {"4k3/8/8/8/8/8/8/4KNN1 w - - 0 1", 0},
        {"4k1n1/8/8/8/8/8/8/4K1N1 w - - 0 1", 0}, {"4k3/8/8/8/8/8/8/4KB2 w - - 0 1", 0},
        {"4k3/8/8/8/8/8/8/4KBN1 w - - 0 1", 1},   {"4k3/8/8/8/8/B7/8/2B1K3 w - - 0 1", 1},
        {"4k3/4p3/8/8/8/8/8/4KB2 w - - 0 1", 2},  {"r3k3/8/8/8/8/8/8/4K2Q w - - 0 1", 3},
        {"4k3/8/8/8/8/8/P7/4K3 w - - 0 1", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        ASSERT_TRUE(set_position(c.fen));
        EXPECT_EQ(mating_material(), c.sides);
    }
}

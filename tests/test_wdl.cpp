// varox 2's chances of a win, a draw and a loss: per mille that add up, certain results, and
// the chances rising and falling with the score as they should.
#include <gtest/gtest.h>
#include <algorithm>
#include "searcher2/syzygy.h"
#include "searcher2/wdl.h"

TEST(Wdl, PerMilleAddUpAndFollowTheScore) {
    const struct {
        int score, material;
        int win, draw, loss; // win -1: any
    } cases[] = {
        // Mates and the tables' results are certain.
        {MATE - 3, 20, 1000, 0, 0},
        {-(MATE - 8), 60, 0, 0, 1000},
        {varox2::TABLE_WIN - 40, 5, 1000, 0, 0},
        {-varox2::TABLE_BOUND, 0, 0, 0, 1000},
        // The largest evaluation wins all but surely; an even score is symmetric.
        {varox2::EVAL_LIMIT, 78, 1000, 0, 0},
        {-varox2::EVAL_LIMIT, 4, 0, 0, 1000},
        {0, 40, -1, -1, -1},
        {35, 0, -1, -1, -1},
        {-250, 100, -1, -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.score << " at material " << c.material);
        int wdl[3];
        varox2::wdl_per_mille(c.score, c.material, wdl);
        EXPECT_EQ(wdl[0] + wdl[1] + wdl[2], 1000);
        for (int k = 0; k < 3; ++k)
            EXPECT_GE(wdl[k], 0);
        if (c.win >= 0) {
            EXPECT_EQ(wdl[0], c.win);
            EXPECT_EQ(wdl[1], c.draw);
            EXPECT_EQ(wdl[2], c.loss);
        }
        int mirrored[3];
        varox2::wdl_per_mille(-c.score, c.material, mirrored);
        EXPECT_EQ(mirrored[0], wdl[2]);
        EXPECT_EQ(mirrored[2], wdl[0]);
    }
    // At every material the chance of a win rises with the score, of a loss falls.
    for (int material = 0; material <= 80; material += 4) {
        int before[3] = {0, 0, 1000};
        for (int score = -3000; score <= 3000; score += 25) {
            SCOPED_TRACE(testing::Message() << score << " at material " << material);
            int wdl[3];
            varox2::wdl_per_mille(score, material, wdl);
            EXPECT_EQ(wdl[0] + wdl[1] + wdl[2], 1000);
            EXPECT_GE(wdl[0], before[0]);
            EXPECT_LE(wdl[2], before[2]);
            std::copy(wdl, wdl + 3, before);
        }
    }
}

// Attack queries on small positions.
#include <gtest/gtest.h>
#include "core/attacks.h"
#include "front/setup.h"
#include "tests/helpers.h"

TEST(Attacks, QueriesOnSmallPositions) {
    set_position(START_FEN);
    EXPECT_TRUE(is_attacked(E3, WHITE));
    EXPECT_FALSE(is_attacked(E3, BLACK));
    EXPECT_TRUE(is_attacked(F3, WHITE));
    EXPECT_EQ(attackers_to(F3) & piece_sets[WHITE], squares({E2, G2, G1}));
    EXPECT_EQ(attackers_to(E4), 0u);

    ASSERT_TRUE(set_position("7k/8/8/8/Q7/8/8/R3K3 w - - 0 1"));
    EXPECT_EQ(attackers_to(A8), bit(A4)); // no x-ray through the queen
    EXPECT_TRUE(is_attacked(G7, BLACK));  // the king counts, defended or not
}

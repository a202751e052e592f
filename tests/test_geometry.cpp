// Lines, between-sets, slider lookups and pawn attacks.
#include <gtest/gtest.h>
#include "core/geometry.h"
#include "core/move.h"
#include "front/setup.h"
#include "tests/helpers.h"

// Checks fixed tables of lines and pawn attacks, which need no position, and slider lookups, which
// read the men placed beforehand by set_position and add_man.
TEST(Geometry, LinesAndBetween) {
    EXPECT_EQ(direction[A1][A1], 0);
    // The full set marks pairs on no common line; neighbours such as a1 and b2 give the empty set
    // instead.
    EXPECT_EQ(between[A1][A1], ~Bitboard(0));
    EXPECT_EQ(between[A1][B2], 0u);
    EXPECT_EQ(between[A1][H8], squares({B2, C3, D4, E5, F6, G7}));
    EXPECT_EQ(direction[A1][B3], 0);
    EXPECT_EQ(between[A1][B3], ~Bitboard(0));
    // From, to, step: a rank is 8 and a file 1, so e4 to h7 steps 8 + 1 = 9.
    const int steps[][3] = {{E4, E8, 8}, {E4, E1, -8}, {E4, H4, 1}, {E4, A4, -1},
                            {E4, H7, 9}, {E4, B1, -9}, {E4, A8, 7}, {E4, H1, -7}};
    for (const auto& c : steps)
        EXPECT_EQ(direction[c[0]][c[1]], c[2]) << c[0] << "->" << c[1];
}

TEST(Geometry, SliderLookups) {
    set_position("7k/8/8/8/8/8/8/7K w - - 0 1"); // the kings end the lines they stand on
    EXPECT_EQ(count_men(rook_attacks(A1)), 14);
    EXPECT_EQ(bishop_attacks(A1), squares({B2, C3, D4, E5, F6, G7, H8}));
    // Seven squares on a1-h8 plus six on a7-g1.
    EXPECT_EQ(count_men(bishop_attacks(D4)), 13);
    add_man(A1, ROOK);
    add_man(D1, KNIGHT);
    add_man(E1, BISHOP);
    // The first man met is included whatever its colour, and hides the bishop on e1.
    EXPECT_EQ(rank_attacks(A1), squares({B1, C1, D1}));
    EXPECT_EQ(file_attacks(A1), squares({A2, A3, A4, A5, A6, A7, A8}));
}

TEST(Geometry, EndSquaresOfALineNeverChangeALookup) {
    // The h-file square of a rank and the rank-1 square of a file are outside the index.
    set_position("4k3/8/8/8/8/8/8/K7 w - - 0 1");
    const Bitboard rank_before = rank_attacks(B3), file_before = file_attacks(C5);
    // Nothing lies beyond h3, so a man there blocks no further square.
    add_man(H3, ROOK);
    add_man(C1, ROOK);
    EXPECT_EQ(rank_attacks(B3), rank_before);
    EXPECT_EQ(file_attacks(C5), file_before);
}

TEST(Geometry, PawnAttacksAtTheEdges) {
    for (Square s = A8; s <= H8; ++s)
        EXPECT_EQ(white_pawn_attacks[s], 0u);
    for (Square s = A1; s <= H1; ++s)
        EXPECT_EQ(black_pawn_attacks[s], 0u);
    // An unmasked step of 9 from h2 would wrap to a4.
    EXPECT_EQ(white_pawn_attacks[H2], bit(G3));
    EXPECT_EQ(black_pawn_attacks[A7], bit(B6));
}

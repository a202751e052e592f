// The Position's rebuild and its keys.
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include "core/position.h"
#include "front/setup.h"
#include "tests/helpers.h"

// Checks what setting a position leaves in the piece counts, slider sets and hash key, then how
// the random key tables are drawn. The material total leaves out the king: 800 + 600 + 600 + 1000
// + 900 = 3900.
TEST(Position, RebuildOfTheStartPosition) {
    set_position(START_FEN);
    EXPECT_EQ(piece_count[WHITE], 3900);
    EXPECT_EQ(piece_count[BLACK], 3900);
    // Counts men other than pawns and king.
    EXPECT_EQ(piece_count[WHITE_PIECES], 7);
    EXPECT_EQ(piece_count[BLACK_PIECES], 7);
    EXPECT_EQ(piece_count[KING], 1);
    EXPECT_EQ(piece_count[BLACK | KING], 1);
    EXPECT_EQ(white_king_sq, E1);
    EXPECT_EQ(black_king_sq, E8);
    EXPECT_EQ(piece_sets[DIAGONAL_SLIDERS], squares({C1, D1, F1, C8, D8, F8}));
    EXPECT_EQ(piece_sets[STRAIGHT_SLIDERS], squares({A1, D1, H1, A8, D8, H8}));
}

TEST(Position, KeyWithoutRightsIsTheMenAndTheSide) {
    for (const char* fen : {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "4k3/8/8/8/8/8/8/R3K3 b - - 0 1"}) {
        SCOPED_TRACE(fen);
        set_position(fen);
        // With no castling rights or en passant square, three men make up the whole key, plus the
        // side key for Black.
        HashKey expected = zobrist[ROOK][A1] ^ zobrist[KING][E1] ^ zobrist[BLACK | KING][E8];
        if (side_to_move == BLACK)
            expected ^= side_key;
        EXPECT_EQ(hash_key, expected);
    }
}

TEST(Keys, EditionsWithoutCompiledKeysDrawTheirOwn) {
    static HashKey drawn[16][64], again[16][64];
    std::srand(1); // the unseeded generator's state
    fill_random_keys(drawn);
    // Seeding again restarts the sequence, so both tables must match.
    std::srand(1);
    fill_random_keys(again);
    EXPECT_EQ(std::memcmp(drawn, again, sizeof drawn), 0);
    EXPECT_NE(std::memcmp(drawn, compiled_keys, sizeof drawn), 0);
    // Compares addresses, not contents.
    EXPECT_EQ(zobrist, compiled_keys); // this test binary is edition 1.2
}

// Move generation: pins, generation order, evasions, castling, en passant, promotions.
#include <gtest/gtest.h>
#include <string>
#include "core/attacks.h"
#include "core/text.h"
#include "front/game.h"
#include "front/setup.h"
#include "movegen/gen.h"

namespace {
std::string texts(const ScoredMove* first, const ScoredMove* last) {
    std::string out;
    for (const ScoredMove* m = first; m != last; ++m) {
        if (!out.empty())
            out += ' ';
        out += move_to_text(m->move);
    }
    return out;
}
std::string root_texts() {
    return texts(root_moves, root_moves + root_move_count);
}
} // namespace

TEST(Pins, LinesOfThePinnedMen) {
    struct Case {
        const char* fen;
        Bitboard    pinned;
        Square      man;
        Bitboard    line;
    } cases[] = {
        {"4q1k1/8/8/8/8/8/4B3/4K3 w - - 0 1", bit(E2), E2, 0x1010101010101000},
        {"4b1k1/8/8/8/8/8/4B3/4K3 w - - 0 1", 0, 0, 0},
        {"6k1/7b/8/8/8/8/1N6/K7 w - - 0 1", 0, 0, 0},
        {"7b/6k1/8/8/8/8/1N6/K7 w - - 0 1", 0, 0, 0}, // the black king blocks the diagonal
        {"k6b/8/8/8/8/8/1N6/K7 w - - 0 1", bit(B2), B2, 0x8040201008040200},
        {"4r1k1/8/8/8/8/4B3/4B3/4K3 w - - 0 1", 0, 0, 0}, // two men shield the king
        {"4r1k1/8/8/8/4p3/8/4B3/4K3 w - - 0 1", 0, 0, 0}, // an enemy man in between
        {"4k3/4b3/8/8/8/8/8/4R1K1 b - - 0 1", bit(E7), E7, 0x0010101010101010},
        {"4k3/8/8/r1pPK3/8/8/8/8 w - c6 0 1", 0, 0, 0}, // two pawns between king and rook
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        ASSERT_TRUE(set_position(c.fen)) << setboard_error;
        pin_key = ~hash_key; // force a fresh analysis
        EXPECT_EQ(find_pins(), c.pinned);
        if (c.pinned) {
            EXPECT_EQ(pin_line[c.man], c.line);
        }
        pin_line[c.man] = 0; // a second call on the same position is served from the cache
        EXPECT_EQ(find_pins(), c.pinned);
        EXPECT_EQ(pin_line[c.man], 0u);
    }
}

TEST(Generation, OrderOfFullLists) {
    struct Case {
        const char* fen;
        const char* moves;
    } cases[] = {
        {START_FEN, "b1a3 b1c3 g1f3 g1h3 a2a3 b2b3 c2c3 d2d3 e2e3 f2f3 g2g3 h2h3 a2a4 b2b4 c2c4 "
                    "d2d4 e2e4 f2f4 g2g4 h2h4"},
        // Captures by men (pinned first), pawn captures toward the a-file first, en passant,
        // queen promotions; then castling, quiet men, pushes, doubles, under-promotions.
        {"r3k2r/1P6/8/3pP3/8/8/8/R3K2R w KQkq d6 0 1",
         "a1a8 h1h8 e5d6 b7a8q b7b8q e1g1 e1c1 a1b1 a1c1 a1d1 a1a2 a1a3 a1a4 a1a5 a1a6 a1a7 "
         "e1d1 e1f1 e1d2 e1e2 e1f2 h1f1 h1g1 h1h2 h1h3 h1h4 h1h5 h1h6 h1h7 e5e6 b7a8n b7a8b "
         "b7a8r b7b8n b7b8b b7b8r"},
        // A rook check along the file: no step back along it, blocks and the capture.
        {"4r1k1/8/8/8/4K3/8/8/8 w - - 0 1", "e4d3 e4f3 e4d4 e4f4 e4d5 e4f5"},
        {"4r1k1/8/8/1B5R/4K3/8/8/8 w - - 0 1", "e4d3 e4f3 e4d4 e4f4 e4d5 e4f5 b5e8 h5e5"},
        // Check by a pawn: the king may step away along the pawn's diagonal.
        {"6k1/8/8/3p4/4K3/8/8/8 w - - 0 1", "e4d3 e4e3 e4f3 e4d4 e4f4 e4d5 e4e5 e4f5"},
        // Check given by a double push: taking en passant answers it.
        {"6k1/8/8/3pP3/4K3/8/8/8 w - d6 0 1", "e4d3 e4e3 e4f3 e4d4 e4f4 e4d5 e4f5 e5d6"},
        // Double check: king moves only, never along a checking line away from it.
        {"4r1k1/8/8/8/8/5n2/8/4K3 w - - 0 1", "e1d1 e1f1 e1f2"},
        // A knight's check: its capture and king moves, no interposition.
        {"6k1/8/8/8/8/3n4/8/R3K3 w - - 0 1", "e1d1 e1f1 e1d2 e1e2"},
        {"6k1/8/8/8/8/3n4/8/3QK3 w - - 0 1", "e1f1 e1d2 e1e2 d1d3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        ASSERT_TRUE(set_position(c.fen)) << setboard_error;
        EXPECT_EQ(root_texts(), c.moves);
    }
}

TEST(Generation, PieceGenerator) {
    ScoredMove list[MAX_MOVES];
    set_position(START_FEN);
    Bitboard       pinned = find_pins();
    const Bitboard men    = piece_sets[WHITE] & ~w_pawn;
    const Bitboard empty  = ~(piece_sets[WHITE] | piece_sets[BLACK]);
    EXPECT_EQ(texts(list, gen_piece_moves(list, empty, pinned, men)), "b1a3 b1c3 g1f3 g1h3");
    EXPECT_EQ(gen_piece_moves(list, piece_sets[BLACK], pinned, men), list);
    EXPECT_EQ(gen_piece_moves(list, empty, pinned, 0), list);

    struct Case {
        const char* fen;
        const char* captures; // moves of the white men other than the king and the pawns
        const char* quiet;
    } cases[] = {
        {"4r1k1/8/8/8/8/8/4R3/4K3 w - - 0 1", "e2e8", "e2e3 e2e4 e2e5 e2e6 e2e7"},
        {"4r1k1/8/8/8/8/8/4B3/4K3 w - - 0 1", "", ""},
        {"4r1k1/8/8/8/8/8/4N3/4K3 w - - 0 1", "", ""},
        {"6k1/8/5b2/8/8/2Q5/8/K7 w - - 0 1", "c3f6", "c3b2 c3d4 c3e5"},
        // A pinned man is listed before unpinned men on lower squares.
        {"6k1/8/5b2/8/8/2Q5/8/KN6 w - - 0 1", "c3f6", "c3b2 c3d4 c3e5 b1d2 b1a3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        ASSERT_TRUE(set_position(c.fen));
        const Bitboard own = piece_sets[WHITE] & ~w_pawn & ~bit(white_king_sq);
        pinned             = find_pins();
        ScoredMove* end    = gen_piece_moves(list, piece_sets[BLACK], pinned, own);
        EXPECT_EQ(texts(list, end), c.captures);
        pinned = find_pins();
        EXPECT_EQ(texts(list, gen_piece_moves(list, ~(piece_sets[WHITE] | piece_sets[BLACK]),
                                              pinned, own)),
                  c.quiet);
        EXPECT_EQ(pinned & own, 0u); // the generator takes the men it handled out of the set
    }
}

TEST(Generation, KingSafety) {
    struct Case {
        const char* fen;
        const char* moves;
    } cases[] = {
        // Defended men are not captured by the king; undefended ones are.
        {"3r2k1/8/8/8/8/8/3r4/4K3 w - - 0 1", "e1f1"},
        {"6k1/8/8/8/8/8/3r4/4K3 w - - 0 1", "e1d2 e1f1"},
        // Never next to the enemy king.
        {"8/8/8/8/8/3k4/8/3K4 w - - 0 1", "d1c1 d1e1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        ASSERT_TRUE(set_position(c.fen)) << setboard_error;
        EXPECT_EQ(root_texts(), c.moves);
    }
}

TEST(Generation, Castling) {
    struct Case {
        const char* fen;
        bool        short_castle, long_castle;
    } cases[] = {
        {"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", true, true},
        {"4k3/8/8/8/8/8/8/R3K2R w - - 0 1", false, false},
        {"4k3/8/8/8/8/5r2/8/R3K2R w KQ - 0 1", false, true}, // f1 attacked
        {"4k3/8/8/8/8/6r1/8/R3K2R w KQ - 0 1", false, true}, // g1 attacked
        {"4k3/8/8/8/8/1r6/8/R3K2R w KQ - 0 1", true, true},  // b1 may be attacked
        {"4k3/8/8/8/8/2r5/8/R3K2R w KQ - 0 1", true, false}, // c1 attacked
        {"4k3/8/8/8/8/8/8/RN2K1NR w KQ - 0 1", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        ASSERT_TRUE(set_position(c.fen)) << setboard_error;
        EXPECT_EQ(parse_move_text("e1g1") != 0, c.short_castle);
        EXPECT_EQ(parse_move_text("e1c1") != 0, c.long_castle);
    }
}

TEST(Generation, PawnGenerators) {
    ScoredMove list[MAX_MOVES];
    struct Case {
        const char* fen;
        int         kind; // 0 pushes, 1 captures, 2 promotions (both flags), 3 queen promotions
        Bitboard    target;
        const char* moves;
    } cases[] = {
        {START_FEN, 0, ~Bitboard(0),
         "a2a3 b2b3 c2c3 d2d3 e2e3 f2f3 g2g3 h2h3 a2a4 b2b4 c2c4 d2d4 e2e4 f2f4 g2g4 h2h4"},
        {"4k3/8/8/8/8/4p3/4P3/4K3 w - - 0 1", 0, ~Bitboard(0), ""},
        {"4k3/8/8/8/4p3/8/4P3/4K3 w - - 0 1", 0, ~Bitboard(0), "e2e3"},
        {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", 0, bit(E4), "e2e4"},
        {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", 0, bit(E3), "e2e3"},
        // No capture wraps around the board's edge.
        {"4k3/8/p7/8/P6p/8/8/4K3 w - - 0 1", 1, ~Bitboard(0), ""},
        {"4k3/8/8/p6P/7p/8/8/4K3 w - - 0 1", 1, ~Bitboard(0), ""},
        {"4k3/8/8/3p1p2/4P3/8/8/4K3 w - - 0 1", 1, ~Bitboard(0), "e4d5 e4f5"},
        {"r1r1k3/1P6/8/8/8/8/8/4K3 w - - 0 1", 2, ~Bitboard(0),
         "b7a8q b7a8n b7a8b b7a8r b7b8q b7b8n b7b8b b7b8r b7c8q b7c8n b7c8b b7c8r"},
        {"r1r1k3/1P6/8/8/8/8/8/4K3 w - - 0 1", 3, ~Bitboard(0), "b7a8q b7b8q b7c8q"},
        // A pawn on its seventh rank belongs to the promotion generator only.
        {"r1r1k3/1P6/8/8/8/8/8/4K3 w - - 0 1", 0, ~Bitboard(0), ""},
        {"r1r1k3/1P6/8/8/8/8/8/4K3 w - - 0 1", 1, ~Bitboard(0), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        ASSERT_TRUE(set_position(c.fen)) << setboard_error;
        const Bitboard pinned = find_pins();
        ScoredMove*    end    = list;
        switch (c.kind) {
        case 0:
            end = gen_white_pawn_pushes(list, c.target, pinned);
            break;
        case 1:
            end = gen_white_pawn_captures(list, c.target, pinned);
            break;
        case 2:
            end = gen_promotions(list, c.target, pinned, PROMO_QUEEN | PROMO_UNDER);
            break;
        default:
            end = gen_promotions(list, c.target, pinned, PROMO_QUEEN);
            break;
        }
        EXPECT_EQ(texts(list, end), c.moves);
    }
}

TEST(Generation, EnPassant) {
    struct Case {
        const char* fen;
        const char* captures; // the en-passant moves among the root moves
    } cases[] = {
        {"4k3/8/8/2PpP3/8/8/8/4K3 w - d6 0 1", "c5d6 e5d6"},
        // Both pawns leave the rank between the king and a rook: no capture.
        {"4k3/8/8/r2pP2K/8/8/8/8 w - d6 0 1", ""},
        {"4k3/8/8/b2pP2K/8/8/8/8 w - d6 0 1", "e5d6"},
        // A pawn pinned on a diagonal takes only along it.
        {"4k2b/8/8/3pP3/8/8/8/K7 w - d6 0 1", ""},
        {"1b2k3/8/8/3pP3/8/8/7K/8 w - d6 0 1", "e5d6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        ASSERT_TRUE(set_position(c.fen)) << setboard_error;
        std::string found;
        for (int i = 0; i < root_move_count; ++i)
            if (move_kind(root_moves[i].move) == EN_PASSANT) {
                if (!found.empty())
                    found += ' ';
                found += move_to_text(root_moves[i].move);
            }
        EXPECT_EQ(found, c.captures);
    }
}

TEST(Generation, SplitBetweenCapturesAndQuietMoves) {
    ScoredMove list[MAX_MOVES];
    ASSERT_TRUE(set_position("1n2k3/P7/8/8/8/8/8/4K3 w - - 0 1"));
    ScoredMove* end = gen_captures(list, 0);
    EXPECT_EQ(texts(list, end), "a7a8q a7b8q");
    EXPECT_EQ(texts(end, gen_quiet(0, end)),
              "e1d1 e1f1 e1d2 e1e2 e1f2 a7a8n a7a8b a7a8r a7b8n a7b8b a7b8r");
}

TEST(Generation, MateAndStalemateHaveNoMoves) {
    ASSERT_TRUE(set_position("rnbqkbnr/pppp1ppp/8/4p3/6P1/5P2/PPPPP2P/RNBQKBNR b KQkq - 0 2"));
    ASSERT_NE(parse_move_text("d8h4"), 0u);
    EXPECT_EQ(play_game_move(parse_move_text("d8h4")), WHITE_MATED);
    EXPECT_EQ(root_move_count, 0);
}

TEST(GenDeathTest, ChecksNameExpressionAndFile) {
    set_position(START_FEN);
    ScoredMove list[MAX_MOVES];
    Bitboard   pinned = 0;
    EXPECT_DEATH(gen_piece_moves(list, ~Bitboard(0), pinned, w_pawn),
                 "gen\\.cpp.*\\(men & \\(w_pawn \\| b_pawn\\)\\)==0");
    pinned = bit(E1);
    EXPECT_DEATH(gen_piece_moves(list, ~Bitboard(0), pinned, bit(E1)), "gen\\.cpp.*`0'");
}

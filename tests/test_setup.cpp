// Position setup: the FEN reader's refusals and repairs, and the board diagram.
#include <gtest/gtest.h>
#include <random>
#include <string>
#include "core/move.h"
#include "core/position.h"
#include "core/history.h"
#include "front/game.h"
#include "front/setup.h"
#include "movegen/gen.h"

namespace {
HashKey start_key() {
    set_position(START_FEN);
    return hash_key;
}
} // namespace

TEST(Setup, RefusalsLeaveTheStartPosition) {
    const HashKey start = start_key();
    struct Case {
        const char* fen;
        const char* reason;
    } cases[] = {
        {"rnbqkbnr/pppppppp/8/8", "incomplete fen"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR\n", "incomplete fen"},
        {"rnbqkbnrr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "bad rank/file in fen"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/K w - - 0 1", "bad rank/file in fen"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR\t w", "bad rank/file in fen"},
        {"9/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "invalid piece in fen"},
        {"rnbqkbnx/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "invalid piece in fen"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1", "bad color in fen"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR ", "bad color in fen"},
        {"4k3/8/8/8/8/8/8/P3K3 w - - 0 1", "no pawns on first or last rank"},
        {"p3k3/8/8/8/8/8/8/4K3 w - - 0 1", "no pawns on first or last rank"},
        {"8/8/8/8/8/8/8/4K3 w - - 0 1", "each side must have exactly one king"},
        {"4k3/8/8/8/8/8/8/3KK3 w - - 0 1", "each side must have exactly one king"},
        {"4k3/8/8/8/8/NNN5/PPPPPPPP/4K3 w - - 0 1", "maximum 8 pawns plus promoted pieces"},
        {"4k3/qqpppppp/pp6/8/8/8/8/4K3 w - - 0 1", "maximum 8 pawns plus promoted pieces"},
        {"4k3/8/8/8/8/8/8/4R1K1 w - - 0 1", "side not moving is in check"},
        {"7k/8/8/8/3Pp3/8/8/B3K3 b - d3 0 1", "ep square gives illegal position"},
        // The other diagonal, white to move: before d7d5 the bishop on g2 gave check.
        {"K6k/8/8/3pP3/8/8/6b1/8 w - d6 0 1", "ep square gives illegal position"},
        {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "game over - no moves"},
        {"7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", "game over - no moves"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        setboard_error[0] = 0;
        EXPECT_FALSE(set_position(c.fen));
        EXPECT_STREQ(setboard_error, c.reason);
        EXPECT_EQ(hash_key, start);
        EXPECT_EQ(root_move_count, 20);
        EXPECT_EQ(history_count, 0);
    }
}

TEST(Setup, OptionalFieldsAndRepairs) {
    struct Case {
        const char* fen;
        int         rights, ep, fifty, fullmove;
    } cases[] = {
        {START_FEN, 15, 0, 0, 1},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\n", 15, 0, 0, 1},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w", 15, 0, 0, 1},
        // A castling field not closed by a blank takes the rights from the board.
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w K\n", 15, 0, 0, 1},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w Kq - 0 1", 9, 0, 0, 1},
        // Letters whose king or rook is away are dropped.
        {"4k3/8/8/8/8/8/8/4K3 w KQkq - 0 1", 0, 0, 0, 1},
        {"r3k3/8/8/8/8/8/8/4K2R w KQkq - 0 1", 9, 0, 0, 1},
        // An en-passant square on which no pawn can take is dropped.
        {"4k3/8/8/8/4P3/8/8/4K3 b - e3 0 1", 0, 0, 0, 1},
        {"4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1", 0, E3, 0, 1},
        {"4k3/8/8/8/3pP3/8/8/4K3 b - E3 0 1", 0, 0, 0, 1},
        // Clocks: 100 or more half-moves cannot be a game in progress; the move number
        // stops growing once it passes 1000.
        {"4k3/8/8/8/8/8/8/4K3 w - - 99 7", 0, 0, 99, 7},
        {"4k3/8/8/8/8/8/8/4K3 w - - 150 7", 0, 0, 0, 7},
        {"4k3/8/8/8/8/8/8/4K3 w - - 5 12345", 0, 0, 5, 1234},
        {"4k3/8/8/8/8/8/8/4K3 w - - 5 0", 0, 0, 5, 0},
        // Seven ranks: the missing one stays empty.
        {"4k3/8/8/8/8/8/4K3 w - - 0 1", 0, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        ASSERT_TRUE(set_position(c.fen)) << setboard_error;
        EXPECT_EQ(castle_rights[0], c.rights);
        EXPECT_EQ(ep_square[0], c.ep);
        EXPECT_EQ(fifty[0], c.fifty);
        EXPECT_EQ(fullmove_number, c.fullmove);
    }
    // Three knights and seven pawns are still possible.
    EXPECT_TRUE(set_position("4k3/8/8/8/8/NNN5/PPPPPPP1/4K3 w - - 0 1"));
}

// A double push along the file of a rook or queen and the king: the pawn stood on that file
// before its push too, so the push uncovered nothing and the square stands.
TEST(Setup, EnPassantAlongThePawnsOwnFileIsKept) {
    struct Case {
        const char* fen;
        Square      ep;
        const char* capture;
    } cases[] = {
        {"3r3k/8/8/3pP3/3K4/8/8/8 w - d6 0 1", D6, "e5d6"},
        {"3K3k/8/8/3pP3/8/8/8/3r4 w - d6 0 1", D6, "e5d6"},
        {"4k3/8/8/8/3pP3/8/8/4R2K b - e3 0 1", E3, "d4e3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        ASSERT_TRUE(set_position(c.fen)) << setboard_error;
        EXPECT_EQ(ep_square[0], c.ep);
        // The capturing pawn lands on that file and keeps it shut: a legal move.
        EXPECT_NE(parse_move_text(c.capture), Move(0));
    }
}

TEST(Setup, AnyTextLeavesAPlayablePosition) {
    std::mt19937 random(12345);
    const char   alphabet[] = "pnbrqkPNBRQK12345678/ -wbKQkqa1e3\n\t\x01\xff";
    for (int i = 0; i < 3000; ++i) {
        std::string text;
        const int   length = int(random() % 90);
        for (int k = 0; k < length; ++k)
            text += alphabet[random() % (sizeof alphabet - 1)];
        set_position(text.c_str());
        ASSERT_GT(root_move_count, 0) << text;
        ASSERT_EQ(history_count, 0);
    }
    // Counting far past the board is harmless until a man is placed there.
    const std::string long_placement(1 << 20, '8');
    EXPECT_FALSE(set_position(long_placement.c_str()));
    EXPECT_STREQ(setboard_error, "incomplete fen");
    const std::string many_ranks = std::string(1 << 20, '/') + "k";
    EXPECT_FALSE(set_position(many_ranks.c_str()));
    EXPECT_STREQ(setboard_error, "bad rank/file in fen");
}

TEST(Setup, BoardDiagram) {
    set_position(START_FEN);
    const std::string rule        = "  +---+---+---+---+---+---+---+---+\n";
    std::string       white_below = "\n" + rule;
    for (const char* row :
         {"8 |<r>|<n>|<b>|<q>|<k>|<b>|<n>|<r>|", "7 |<p>|<p>|<p>|<p>|<p>|<p>|<p>|<p>|",
          "6 |   |   |   |   |   |   |   |   |", "5 |   |   |   |   |   |   |   |   |",
          "4 |   |   |   |   |   |   |   |   |", "3 |   |   |   |   |   |   |   |   |",
          "2 |[P]|[P]|[P]|[P]|[P]|[P]|[P]|[P]|", "1 |[R]|[N]|[B]|[Q]|[K]|[B]|[N]|[R]|"})
        white_below += std::string(row) + "\n" + rule;
    white_below += "    a   b   c   d   e   f   g   h\n";
    testing::internal::CaptureStdout();
    print_board(0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), white_below);

    testing::internal::CaptureStdout();
    print_board(8);
    const std::string black_below = testing::internal::GetCapturedStdout();
    EXPECT_EQ(black_below.substr(0, 1 + rule.size() + 36),
              "\n" + rule + "1 |[R]|[N]|[B]|[K]|[Q]|[B]|[N]|[R]|\n");
    EXPECT_EQ(black_below.substr(black_below.size() - 34), "    h   g   f   e   d   c   b   a\n");
}

TEST(Setup, WrittenFenReadsBackTheSame) {
    // The writer gives the en passant square only where a capture onto it is possible, as the
    // reader keeps it.
    const char* const fens[] = {
        START_FEN,
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 3",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 12 40",
        "r3k3/8/8/8/8/8/8/4K2R b Kq - 99 120",
    };
    for (const char* fen : fens) {
        SCOPED_TRACE(fen);
        ASSERT_TRUE(set_position(fen));
        char written[FEN_SIZE];
        write_fen(written, fullmove_number);
        EXPECT_STREQ(written, fen);
    }
}

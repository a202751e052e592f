// Static evaluation: worked examples, the centre bonus and colour symmetry.
#include <gtest/gtest.h>
#include <cctype>
#include <string>
#include "core/position.h"
#include "eval/eval.h"
#include "front/setup.h"

namespace {

struct EvalCase {
    const char* fen;
    int         score; // for the side to move
};

// The same position seen from the other side: ranks reversed, colours and side exchanged.
std::string mirrored_fen(const std::string& fen) {
    std::string fields[6];
    int         n = 0;
    for (char c : fen) {
        if (c == ' ')
            ++n;
        else if (n < 6)
            fields[n] += c;
    }
    auto swap_case = [](std::string s) {
        for (char& c : s)
            c = std::isupper(static_cast<unsigned char>(c)) ? char(std::tolower(c))
                                                            : char(std::toupper(c));
        return s;
    };
    std::string ranks[8];
    int         r = 0;
    for (char c : fields[0]) {
        if (c == '/')
            ++r;
        else
            ranks[r] += c;
    }
    std::string board;
    for (int i = 7; i >= 0; --i)
        board += swap_case(ranks[i]) + (i ? "/" : "");
    std::string castling = fields[2] == "-" ? "-" : swap_case(fields[2]);
    std::string ep       = fields[3];
    if (ep != "-")
        ep[1] = ep[1] == '3' ? '6' : '3';
    return board + (fields[1] == "w" ? " b " : " w ") + castling + " " + ep + " 0 1";
}

} // namespace

TEST(Eval, ScoresMatchWorkedExamples) {
    const EvalCase cases[] = {
        {START_FEN, 0},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1", 0},
        // e4: centre +5 and rank 3 instead of 1.
        {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", -7},
        // Bare kings: only the king's centre bonus (e4 8, a8 0).
        {"k7/8/8/8/4K3/8/8/8 w - - 0 1", 8},
        {"k7/8/8/8/4K3/8/8/8 b - - 0 1", -8},
        // Doubled pawns cost 10, tripled 20: 200 + ranks 1 + 2 - 10.
        {"4k3/8/8/8/8/4P3/4P3/4K3 w - - 0 1", 193},
        // 300 + ranks 1 + 2 + 3 + centre 5 - 20.
        {"4k3/8/8/8/4P3/4P3/4P3/4K3 w - - 0 1", 291},
        // Four pieces on the board: the white king on d4 gets its bonus.
        {"4k3/8/8/8/3K4/8/8/RNBQ4 w - - 0 1", 2008},
        // Five pieces: no king term (the black knight on a8 is worth 300 and no bonus).
        {"n3k3/8/8/8/3K4/8/8/RNBQ4 w - - 0 1", 1700},
        // Minor pieces: knight d4 8, bishop c3 4; black knight b7 2.
        {"4k3/1n6/8/8/3N4/2B5/8/4K3 w - - 0 1", 300 + 8 + 4 - 2},
        // Rooks and queens have no square term: the same on a1 and d4 (kings stay out of it
        // with five pieces).
        {"7k/8/8/8/8/8/8/RRRQQ1K1 w - - 0 1", 3300},
        {"4k3/8/8/8/3Q4/2R5/8/R1RQ2K1 w - - 0 1", 3300},
    };
    for (const EvalCase& c : cases) {
        SCOPED_TRACE(c.fen);
        ASSERT_TRUE(set_position(c.fen)) << setboard_error;
        EXPECT_EQ(evaluate(), c.score);
    }
}

TEST(Eval, CentreBonusFollowsTheRings) {
    const struct {
        Square square;
        int    bonus;
    } cases[] = {{D4, 8}, {E5, 8}, {C3, 4}, {F6, 4}, {D3, 4}, {B2, 2}, {G7, 2},
                 {B5, 2}, {A1, 0}, {H8, 0}, {D1, 0}, {A5, 0}, {H4, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.square);
        EXPECT_EQ(centre_bonus(c.square), c.bonus);
    }
}

TEST(Eval, MirroredPositionScoresTheSame) {
    const char* const fens[] = {
        START_FEN,
        "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "4rrk1/pp1n3p/3q2pQ/2p1pb2/2PP4/2P3N1/P2B2PP/4RRK1 b - - 7 19",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "8/8/1p1k4/p2p1p2/P2P1P2/1P1K4/8/8 w - - 0 1",
        "4k3/8/8/8/4P3/4P3/4P3/4K3 w - - 0 1",
    };
    for (const char* fen : fens) {
        SCOPED_TRACE(fen);
        ASSERT_TRUE(set_position(fen)) << setboard_error;
        const int         score  = evaluate();
        const std::string mirror = mirrored_fen(fen);
        SCOPED_TRACE(mirror);
        ASSERT_TRUE(set_position(mirror.c_str())) << setboard_error;
        EXPECT_EQ(evaluate(), score);
    }
}

// Perft: leaf counts of the legal move tree against published values.
#include <gtest/gtest.h>
#include <fstream>
#include <string>
#include <vector>
#include "core/castling.h"
#include "front/setup.h"
#include "movegen/perft.h"

namespace {
ScoredMove lists[32 * MAX_MOVES];

struct PerftCase {
    const char*   fen;
    int           depth;
    std::uint64_t nodes;
};

void expect_counts(const PerftCase* first, const PerftCase* last) {
    for (const PerftCase* c = first; c != last; ++c) {
        SCOPED_TRACE(c->fen);
        ASSERT_TRUE(set_position(c->fen)) << setboard_error;
        EXPECT_EQ(perft(0, c->depth, lists), c->nodes);
    }
}

// The Chess960 positions of tests/data/chess960_perft.txt with the leaves stockfish counted
// (tools/make_chess960_perft.py): starting positions to depth 5, then positions of games with a
// castling move at hand to depth 4.
struct Chess960Case {
    std::string   fen;
    int           depth;
    std::uint64_t nodes;
};

std::vector<Chess960Case> chess960_cases() {
    std::vector<Chess960Case> cases;
    std::ifstream             in(VAROX_TEST_DATA "/chess960_perft.txt");
    for (std::string line; std::getline(in, line);) {
        const std::size_t bar = line.find(" | "), second = line.find(" | ", bar + 3);
        if (line.empty() || line[0] == '#' || second == std::string::npos)
            continue;
        cases.push_back({line.substr(0, bar), std::stoi(line.substr(bar + 3)),
                         std::stoull(line.substr(second + 3))});
    }
    return cases;
}

// Counts the cases [first, first + count) of the file with Chess960's notation.
void expect_chess960_counts(std::size_t first, std::size_t count) {
    const std::vector<Chess960Case> cases = chess960_cases();
    ASSERT_GE(cases.size(), 140u);
    chess960_notation = true;
    for (std::size_t i = first; i < cases.size() && i < first + count; ++i) {
        const Chess960Case& c = cases[i];
        SCOPED_TRACE(c.fen);
        ASSERT_TRUE(set_position(c.fen.c_str())) << setboard_error;
        EXPECT_EQ(perft(0, c.depth, lists), c.nodes);
    }
    chess960_notation = false;
}
} // namespace

// Positions chosen for castling through attacked squares, rooks taken on their corners,
// every kind of en passant (including the one that would expose the king along the
// rank), promotions with and without capture, double checks and pins of every kind.
TEST(Perft, LeafCountsMatchPublishedValues) {
    const PerftCase cases[] = {
        {START_FEN, 4, 197281},
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 3, 97862},
        {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 5, 674624},
        {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 4, 422333},
        {"r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1", 4, 422333},
        {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 3, 62379},
        {"r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", 3, 89890},
        // En passant that would expose the king on the rank, and discovered checks.
        {"3k4/3p4/8/K1P4r/8/8/8/8 b - - 0 1", 6, 1134888},
        {"8/8/4k3/8/2p5/8/B2P2K1/8 w - - 0 1", 6, 1015133},
        {"8/8/1k6/2b5/2pP4/8/5K2/8 b - d3 0 1", 6, 1440467},
        // Castling rights lost by captures on the corners, castling through check.
        {"5k2/8/8/8/8/8/8/4K2R w K - 0 1", 6, 661072},
        {"3k4/8/8/8/8/8/8/R3K3 w Q - 0 1", 6, 803711},
        {"r3k2r/1b4bq/8/8/8/8/7B/R3K2R w KQkq - 0 1", 4, 1274206},
        {"r3k2r/8/3Q4/8/8/5q2/8/R3K2R b KQkq - 0 1", 4, 1720476},
        // Promotions, under-promotions, checks by promotion.
        {"2K2r2/4P3/8/8/8/8/8/3k4 w - - 0 1", 6, 3821001},
        {"8/8/1P2K3/8/2n5/1q6/8/5k2 b - - 0 1", 5, 1004658},
        {"4k3/1P6/8/8/8/8/K7/8 w - - 0 1", 6, 217342},
        {"8/P1k5/K7/8/8/8/8/8 w - - 0 1", 6, 92683},
        {"K1k5/8/P7/8/8/8/8/8 w - - 0 1", 6, 2217},
        {"8/k1P5/8/1K6/8/8/8/8 w - - 0 1", 7, 567584},
        {"8/8/2k5/5q2/5n2/8/5K2/8 b - - 0 1", 4, 23527},
    };
    expect_counts(std::begin(cases), std::end(cases));
}

TEST(Perft, SlowDeeperCounts) {
    const PerftCase cases[] = {
        {START_FEN, 6, 119060324},
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 5, 193690690},
        {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 7, 178633661},
        {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 5, 15833292},
        {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 5, 89941194},
        {"r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", 5, 164075551},
    };
    expect_counts(std::begin(cases), std::end(cases));
}

// A few of the Chess960 positions in every build; all of them below.
TEST(Perft, Chess960MatchesStockfish) {
    expect_chess960_counts(0, 4);
    expect_chess960_counts(120, 12);
}

TEST(Perft, SlowChess960MatchesStockfish) {
    expect_chess960_counts(0, 1000);
}

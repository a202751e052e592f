// The network trainer's parts: reading the data, the packed form, and training that learns and
// gives the same network on any number of threads.
#include <gtest/gtest.h>
#include <cstring>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>
#include "core/types.h"
#include "tools/train_net.h"

namespace {
const std::string DATA = VAROX_TEST_DATA;
}

// Good lines are read with their score, result and side; malformed ones are refused.
TEST(TrainNet, DataLinesAreReadOrRefused) {
    struct Case {
        const char* line;
        bool        good;
        int         score, result, side, men;
    };
    const Case cases[] = {
        {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1 | 34 | 0.5", true, 34, 1,
         BLACK, 32},
        {"8/8/8/4k3/8/8/8/4K2R w K - 0 1 | -1234 | 1.0", true, -1234, 2, WHITE, 3},
        {"8/8/8/4k3/8/8/8/4K2R w K - 0 1|0|0.0", true, 0, 0, WHITE, 3},
        {"8/8/8/4k3/8/8/8/4K2R w K - 0 1 | 0 | 0", true, 0, 0, WHITE, 3},
        {"8/8/8/4k3/8/8/8/4K2R w K - 0 1 | 0", false},           // no result
        {"8/8/8/4k3/8/8/8/4K2R w K - 0 1 | x | 0.5", false},     // no score
        {"8/8/8/4k3/8/8/8/4K2R w K - 0 1 | 40000 | 0.5", false}, // score out of range
        {"8/8/8/4k3/8/8/8/4K2R w K - 0 1 | 10 | 0.7", false},    // no result
        {"8/8/8/4k3/8/8/8/4K2X w K - 0 1 | 10 | 0.5", false},    // no such man
        {"8/8/8/4k3/8/8/8/4K3R w K - 0 1 | 10 | 0.5", false},    // nine squares
        {"8/8/8/4k3/8/8/8 w - - 0 1 | 10 | 0.5", false},         // seven ranks
        {"8/8/8/8/8/8/8/4K2R w K - 0 1 | 10 | 0.5", false},      // no black king
        {"8/8/8/4k3/8/8/8/4K2R x K - 0 1 | 10 | 0.5", false},    // no side to move
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        if (!c.good) {
            EXPECT_THROW(train::parse_position(c.line), std::runtime_error);
            continue;
        }
        const train::PackedPosition p = train::parse_position(c.line);
        EXPECT_EQ(p.score, c.score);
        EXPECT_EQ(p.result, c.result);
        EXPECT_EQ(p.side, c.side);
        int white[32], black[32];
        EXPECT_EQ(train::position_inputs(p, white, black), c.men);
    }
    // The men come back on their squares: the white king of the second line on e1, its rook on
    // h1, the black king on e5, seen from White (0..383 ours, 384.. theirs; king rows 5).
    const train::PackedPosition p = train::parse_position(cases[1].line);
    int                         white[32], black[32];
    ASSERT_EQ(train::position_inputs(p, white, black), 3);
    EXPECT_EQ(white[0], 5 * 64 + E1);
    EXPECT_EQ(white[1], 3 * 64 + H1);
    EXPECT_EQ(white[2], 384 + 5 * 64 + E5);
    EXPECT_EQ(black[0], 384 + 5 * 64 + E8);
    EXPECT_EQ(black[2], 5 * 64 + E4);
}

// The packed form holds exactly what the text held.
TEST(TrainNet, PackedPositionsReadBackTheSame) {
    const std::vector<train::PackedPosition> text =
        train::read_positions(DATA + "/nnue_positions.txt");
    ASSERT_GE(text.size(), 100u);
    const std::string path = testing::TempDir() + "varox_train_test.bin";
    train::write_packed(path, text);
    const std::vector<train::PackedPosition> packed = train::read_positions(path);
    std::remove(path.c_str());
    ASSERT_EQ(packed.size(), text.size());
    EXPECT_EQ(std::memcmp(packed.data(), text.data(), text.size() * sizeof text[0]), 0);
}

// Training lowers the loss, and one data set, one order and one random stream give the same
// network on one thread as on two.
TEST(TrainNet, TrainingLearnsTheSameOnAnyNumberOfThreads) {
    const std::vector<train::PackedPosition> positions =
        train::read_positions(DATA + "/nnue_positions.txt");
    std::vector<unsigned char> networks[2];
    for (int threads : {1, 2}) {
        SCOPED_TRACE(threads);
        train::FloatNetwork net(64, 8);
        std::mt19937_64     random(3);
        train::randomise(net, random);
        train::TrainSettings settings;
        settings.threads = threads;
        train::Trainer trainer(net, settings);
        const double   before = trainer.loss(positions.data(), positions.size());
        for (int round = 0; round < 5; ++round)
            for (std::size_t first = 0; first + 30 <= positions.size(); first += 30)
                trainer.step(positions.data() + first, 30, 0.005);
        const double after = trainer.loss(positions.data(), positions.size());
        EXPECT_LT(after, before * 0.5);
        networks[threads - 1] = train::quantise(net);
    }
    EXPECT_EQ(networks[0], networks[1]);
}

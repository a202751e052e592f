// The network trainer's parts: reading the data, the packed form, and training that learns and
// gives the same network on any number of threads.
#include <gtest/gtest.h>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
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

// A damaged packed file is refused with the number of its first bad position, before any
// training: more than 32 men would overflow the inputs of a position, a result of 9 would train
// on a target beyond a win. The same faults in a text file's line are refused with its number.
TEST(TrainNet, DamagedPositionsAreRefusedWithTheirNumber) {
    const std::vector<train::PackedPosition> good =
        train::read_positions(DATA + "/nnue_positions.txt");
    ASSERT_GE(good.size(), 10u);
    const std::string path = testing::TempDir() + "varox_train_damaged.bin";
    struct Case {
        const char* name;
        void (*damage)(train::PackedPosition&);
        const char* reason;
    };
    const Case cases[] = {
        {"occupancy bytes 0xff", [](train::PackedPosition& p) { p.occupied = ~0ull; },
         "64 men, more than 32"},
        {"one man more than 32",
         [](train::PackedPosition& p) { p.occupied = 0xFFFF00000000FFFFull | bit(E4); }, "33 men"},
        {"a result of 9", [](train::PackedPosition& p) { p.result = 9; }, "a result of 9"},
        {"a side to move of 1", [](train::PackedPosition& p) { p.side = 1; }, "side to move"},
        {"a score of -32768", [](train::PackedPosition& p) { p.score = -32768; },
         "a score of -32768"},
        {"a man of code 0", [](train::PackedPosition& p) { p.codes[0] &= 0xF0; },
         "no man's code (0)"},
        {"a man of code 12", [](train::PackedPosition& p) { p.codes[0] = 0x2C; },
         "no man's code (12)"},
        {"no black king",
         [](train::PackedPosition& p) {
             for (auto& c : p.codes)
                 for (int shift : {0, 4})
                     if ((c >> shift & 15) == (BLACK | KING))
                         c = std::uint8_t(c ^ (BLACK << shift)); // now a white king
         },
         "not one king of each colour"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<train::PackedPosition> positions = good;
        c.damage(positions[6]);
        train::write_packed(path, positions);
        try {
            train::read_positions(path);
            ADD_FAILURE() << "read without complaint";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(": position 7: "), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
        }
    }
    // In text: 33 men, and a result of 9 as the text would write it.
    const char* lines[] = {"rnbqkbnr/pppppppp/8/8/8/P7/PPPPPPPP/RNBQKBNR w KQkq - 0 1 | 0 | 0.5",
                           "8/8/8/4k3/8/8/8/4K2R w K - 0 1 | 0 | 4.5"};
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        {
            std::ofstream out(path);
            out << "8/8/8/4k3/8/8/8/4K2R w K - 0 1 | 10 | 0.5\n\n" << line << "\n";
        }
        try {
            train::read_positions(path);
            ADD_FAILURE() << "read without complaint";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(path + ":3: "), std::string::npos) << e.what();
        }
    }
    std::remove(path.c_str());
}

// A packed file whose header does not match its size is refused before its positions are read
// (a count of 2^60 would ask for more memory than there is).
TEST(TrainNet, PackedFilesOfAnotherSizeThanTheirHeaderAreRefused) {
    const std::vector<train::PackedPosition> good =
        train::read_positions(DATA + "/nnue_positions.txt");
    const std::string path = testing::TempDir() + "varox_train_size.bin";
    train::write_packed(path, good);
    std::vector<char> bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    auto count = [](std::vector<char> b, std::uint64_t n) {
        std::memcpy(b.data() + 8, &n, 8);
        return b;
    };
    struct Case {
        const char*       name;
        std::vector<char> bytes;
        const char*       reason;
    };
    std::vector<Case> cases;
    cases.push_back({"a count of 2^60", count(bytes, 1ull << 60), "cut short"});
    cases.push_back(
        {"one position more in the header", count(bytes, good.size() + 1), "cut short"});
    cases.push_back({"the last byte missing", {bytes.begin(), bytes.end() - 1}, "cut short"});
    cases.push_back(
        {"one position fewer in the header", count(bytes, good.size() - 1), "longer than its"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            std::ofstream out(path, std::ios::binary);
            out.write(c.bytes.data(), std::streamsize(c.bytes.size()));
        }
        try {
            train::read_positions(path);
            ADD_FAILURE() << "read without complaint";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
        }
    }
    std::remove(path.c_str());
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

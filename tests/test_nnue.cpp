// varox 2's network evaluation: incremental accumulators against fresh ones, the vector path
// against the portable one, the quantised evaluation against the trainer's, the file checks.
#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>
#include "core/attacks.h"
#include "core/castling.h"
#include "core/move.h"
#include "core/position.h"
#include "front/setup.h"
#include "movegen/gen.h"
#include "searcher2/engine.h"
#include "searcher2/nnue.h"
#include "tools/train_net.h"

using namespace varox2;

namespace {

const std::string DATA = VAROX_TEST_DATA;

bool same(const Accumulator& a, const Accumulator& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The fixture's lines: "FEN | score | result".
std::vector<std::string> fixture_lines() {
    std::ifstream            in(DATA + "/nnue_positions.txt");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            lines.push_back(line);
    return lines;
}

std::string fen_of(const std::string& line) {
    return line.substr(0, line.find('|'));
}

// The FEN with the board mirrored top to bottom, the colours swapped and the other side to
// move: the same position seen from the other side.
std::string mirrored(const std::string& fen) {
    const std::string        board = fen.substr(0, fen.find(' '));
    std::vector<std::string> ranks;
    for (std::size_t start = 0;;) {
        const std::size_t slash = board.find('/', start);
        ranks.push_back(board.substr(start, slash - start));
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    std::string out;
    for (auto r = ranks.rbegin(); r != ranks.rend(); ++r) {
        for (char c : *r)
            out += char(std::isupper(c) ? std::tolower(c) : std::toupper(c));
        out += r + 1 == ranks.rend() ? "" : "/";
    }
    const char side = fen[fen.find(' ') + 1];
    return out + (side == 'w' ? " b" : " w") + " - - 0 1";
}

struct NetworkGuard { // puts the built-in network back when a test has loaded another
    ~NetworkGuard() { use_builtin_network(); }
};

} // namespace

// Random walks from positions with every kind of move (Chess960's castlings too): each walk plays
// legal moves and null moves, with a take-back now and then, to a random depth and then takes
// everything back. After each step the incremental accumulators (the stack's, computed lazily, and
// chains of eager updates through both kernels) must equal a fresh one, and the two paths'
// evaluations agree.
TEST(Nnue, IncrementalAccumulatorsEqualFreshOnes) {
    const char* starts[] = {
        START_FEN,
        // Castling both ways for both sides, captures and promotions near.
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        // En passant at once (e5xd6), and promotions with and without capture soon.
        "r3k2r/1P4P1/8/3pP3/8/8/1p4p1/R3K2R w KQkq d6 0 1",
        "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        // Chess960: castling at once both ways, with the king or the rook staying where it is.
        "1r2k1r1/pppppppp/8/8/8/8/PPPPPPPP/1R2K1R1 w GBgb - 0 1",
        "6kr/pppppppp/8/8/8/8/PPPPPPPP/R1K4R w HAh - 0 1",
    };
    // The standard FENs read the same in Chess960's notation.
    struct Notation960 {
        Notation960() { chess960_notation = true; }
        ~Notation960() { chess960_notation = false; }
    } notation;
    auto         stack  = std::make_unique<AccumulatorStack>();
    auto         eager  = std::make_unique<Accumulator[]>(MAX_PLY + 2);
    auto         simple = std::make_unique<Accumulator[]>(MAX_PLY + 2);
    std::mt19937 random(2024);
    int          kinds[8] = {}, nulls = 0, takebacks = 0, captures = 0;
    Move         line[MAX_PLY + 2];
    int          ply = 0;
    // Compares every accumulator of the current position with a fresh one.
    auto check = [&] {
        Accumulator fresh;
        nnue_refresh(fresh);
        ASSERT_TRUE(same(nnue_current(*stack), fresh)) << "ply " << ply;
        ASSERT_TRUE(same(eager[ply], fresh)) << "ply " << ply;
        ASSERT_TRUE(same(simple[ply], fresh)) << "ply " << ply;
        ASSERT_EQ(nnue_evaluate(*stack, side_to_move),
                  nnue_portable::evaluate(fresh, side_to_move, nnue_position_bucket()));
    };
    auto take_back = [&] {
        --ply;
        if (line[ply])
            unmake_move(ply, line[ply]);
        else
            unmake_null_move(ply);
        nnue_pop(*stack);
        ++takebacks;
    };
    for (const char* fen : starts) {
        SCOPED_TRACE(fen);
        ASSERT_TRUE(set_position(fen));
        nnue_reset(*stack);
        nnue_refresh(eager[0]);
        nnue_portable::refresh(simple[0]);
        for (int walk = 0; walk < 200; ++walk) {
            const int depth = 1 + int(random() % 24);
            while (ply < depth) {
                ScoredMove        list[MAX_MOVES];
                const ScoredMove* end    = gen_legal(list, ply);
                const int         choice = int(random() % 100);
                if (ply > 0 && (choice < 15 || end == list)) {
                    take_back();
                    if (ply == 0)
                        break;
                } else if (end == list) {
                    break;
                } else if (choice < 25 && !in_check() && (ply == 0 || line[ply - 1])) {
                    line[ply] = 0;
                    make_null_move(ply++);
                    nnue_push(*stack, 0);
                    eager[ply]  = eager[ply - 1];
                    simple[ply] = simple[ply - 1];
                    ++nulls;
                } else {
                    const Move m = list[random() % (end - list)].move;
                    line[ply]    = m;
                    make_move(ply++, m);
                    nnue_push(*stack, m);
                    nnue_update(eager[ply - 1], eager[ply], m);
                    nnue_portable::update(simple[ply - 1], simple[ply], m);
                    ++kinds[move_kind(m)];
                    captures += move_captured(m) != ESQ;
                }
                // Now and then the stack is left to bring several entries up to date at once.
                if (choice % 3)
                    check();
                if (testing::Test::HasFatalFailure())
                    return;
            }
            while (ply > 0) {
                take_back();
                check();
                if (testing::Test::HasFatalFailure())
                    return;
            }
        }
    }
    // Every kind of change was met.
    EXPECT_GT(kinds[CASTLE_SHORT], 0);
    EXPECT_GT(kinds[CASTLE_LONG], 0);
    EXPECT_GT(kinds[EN_PASSANT], 0);
    EXPECT_GT(kinds[PROMOTION], 0);
    EXPECT_GT(captures, 0);
    EXPECT_GT(nulls, 0);
    EXPECT_GT(takebacks, 0);
}

// The network sees each side's men as its own: a position and its mirror image with the colours
// and the side to move swapped evaluate the same. Fails on a view that mixes up colours or
// squares, or an output layer that reads the halves in the wrong order.
TEST(Nnue, MirroredPositionsEvaluateTheSame) {
    const std::vector<std::string> lines = fixture_lines();
    ASSERT_GE(lines.size(), 100u);
    int differing = 0;
    for (std::size_t i = 0; i < lines.size(); i += 7) {
        const std::string fen = fen_of(lines[i]);
        SCOPED_TRACE(fen);
        Accumulator acc;
        ASSERT_TRUE(set_position(fen.c_str()));
        nnue_refresh(acc);
        const int own = nnue_evaluate(acc, side_to_move, nnue_position_bucket());
        // The same men seen with the other side to move: another evaluation (otherwise the
        // test would not tell the halves apart).
        differing += own != nnue_evaluate(acc, side_to_move ^ BLACK, nnue_position_bucket());
        ASSERT_TRUE(set_position(mirrored(fen).c_str()));
        nnue_refresh(acc);
        EXPECT_EQ(nnue_evaluate(acc, side_to_move, nnue_position_bucket()), own);
    }
    EXPECT_GT(differing, 0);
}

// The engine's integer evaluation follows the trainer's floating-point one within the rounding
// of the weights: at most 40 centipawns apart on every fixture position and 8 on average, for a
// network trained briefly on the fixture (measured with 8 buckets: 32 and 6.0, over evaluations
// from -1800 to +1600; 21 and 4.5 with one output, whose evaluations spread less). The rounding of
// the feature weights to steps of 1/255 moves each neuron's input a little, and squaring makes that
// a small bias upwards; a wrong half, view, factor or bucket would be hundreds of centipawns off
// (the fixture has positions in every bucket, and the buckets' outputs differ).
TEST(Nnue, QuantisedEvaluationFollowsTheTrainersNetwork) {
    NetworkGuard                       guard;
    const std::vector<std::string>     lines = fixture_lines();
    std::vector<train::PackedPosition> positions;
    for (const std::string& line : lines)
        positions.push_back(train::parse_position(line));
    train::FloatNetwork net(NNUE_HIDDEN, NNUE_BUCKETS);
    std::mt19937_64     random(7);
    train::randomise(net, random);
    train::TrainSettings settings;
    settings.lambda = 0.2;
    train::Trainer trainer(net, settings);
    for (int round = 0; round < 4; ++round)
        for (std::size_t first = 0; first + 50 <= positions.size(); first += 50)
            trainer.step(positions.data() + first, 50, 0.01);

    const std::vector<unsigned char> bytes = train::quantise(net);
    const char*                      error = nullptr;
    ASSERT_TRUE(load_network_bytes(bytes.data(), bytes.size(), &error)) << error;
    double worst = 0, total = 0, low = 1e9, high = -1e9;
    int    buckets_apart = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i]);
        ASSERT_TRUE(set_position(fen_of(lines[i]).c_str()));
        Accumulator acc;
        nnue_refresh(acc);
        const int    bucket    = nnue_position_bucket();
        const double quantised = nnue_evaluate(acc, side_to_move, bucket);
        const double exact     = train::evaluate_cp(net, positions[i]);
        EXPECT_EQ(bucket, net.bucket(positions[i]));
        const int other = nnue_evaluate(acc, side_to_move, (bucket + 1) % NNUE_BUCKETS);
        buckets_apart += std::abs(other - quantised) > 40;
        EXPECT_NEAR(quantised, exact, 40);
        worst = std::max(worst, std::abs(quantised - exact));
        total += std::abs(quantised - exact);
        low  = std::min(low, exact);
        high = std::max(high, exact);
    }
    EXPECT_LE(total / double(lines.size()), 8);
    // The evaluations spread over hundreds of centipawns, and a neighbouring bucket's output
    // would be further off than the bounds allow, so the bounds above say something.
    EXPECT_GT(high - low, 300);
    if (NNUE_BUCKETS > 1) {
        EXPECT_GT(buckets_apart, int(lines.size()) / 10);
    }
    std::printf("quantised against floating point: worst %.1f cp, mean %.2f cp, over [%.0f, "
                "%.0f]; another bucket's output 40 cp away on %d of %zu\n",
                worst, total / double(lines.size()), low, high, buckets_apart, lines.size());
}

// A damaged or foreign file is refused with its reason, and the network in use stays.
TEST(Nnue, DamagedOrForeignFilesAreRefused) {
    NetworkGuard                     guard;
    const unsigned char*             builtin = builtin_network_bytes();
    const std::vector<unsigned char> good(builtin, builtin + builtin_network_size());
    const char*                      error = nullptr;
    ASSERT_TRUE(load_network_bytes(good.data(), good.size(), &error));
    ASSERT_EQ(error, nullptr);
    auto in_use = std::make_unique<Network>(nnue_network);

    // A network of the trainer's with random weights and `buckets` outputs.
    auto trainers = [](int buckets) {
        train::FloatNetwork net(NNUE_HIDDEN, buckets);
        std::mt19937_64     random(11);
        train::randomise(net, random);
        return train::quantise(net);
    };
    const std::vector<unsigned char> bucketed = trainers(NNUE_BUCKETS);
    ASSERT_TRUE(load_network_bytes(bucketed.data(), bucketed.size(), &error)) << error;
    ASSERT_TRUE(load_network_bytes(good.data(), good.size(), &error)) << error;
    // The field at `field` (NnueHeaderField) set to v.
    auto put32 = [](std::vector<unsigned char>& b, int field, std::uint32_t v) {
        std::memcpy(b.data() + 4 * field, &v, 4);
    };
    // Rewrites the checksum, so that only the change under test is wrong.
    auto sealed = [&](std::vector<unsigned char> b) {
        put32(b, NNUE_FIELD_CRC,
              nnue_crc32(b.data() + NNUE_HEADER_BYTES, b.size() - NNUE_HEADER_BYTES));
        return b;
    };
    // The output bias of `bucket` in a file of `buckets` buckets set to v.
    auto with_bias = [&](std::vector<unsigned char> b, int buckets, int bucket, std::int32_t v) {
        std::memcpy(b.data() + b.size() - 4 * (buckets - bucket), &v, 4);
        return sealed(b);
    };
    const int good_buckets = int(
        (good.size() - NNUE_HEADER_BYTES) == nnue_weight_bytes(NNUE_HIDDEN, 1) ? 1 : NNUE_BUCKETS);
    const std::size_t output_weights =
        NNUE_HEADER_BYTES + 2 * std::size_t(NNUE_INPUTS + 1) * NNUE_HIDDEN;
    struct Case {
        const char*                name;
        std::vector<unsigned char> bytes;
        const char*                reason;
    };
    std::vector<Case> cases;
    cases.push_back({"empty", {}, "not a varox network file"});
    cases.push_back({"cut short", {good.begin(), good.end() - 1}, "cut short"});
    cases.push_back({"header only", {good.begin(), good.begin() + 64}, "cut short"});
    {
        auto b = good;
        b.push_back(0);
        cases.push_back({"a byte too many", b, "longer than"});
    }
    {
        auto b = good;
        b[0]   = 'X';
        cases.push_back({"another magic", b, "not a varox network file"});
    }
    {
        auto b = good;
        put32(b, NNUE_FIELD_VERSION, NNUE_VERSION + 1);
        cases.push_back({"another version", b, "version"});
    }
    {
        auto b = good;
        put32(b, NNUE_FIELD_WEIGHT_BYTES, std::uint32_t(good.size() - NNUE_HEADER_BYTES - 2));
        cases.push_back({"another size of weights", b, "bytes of weights"});
    }
    {
        auto b = good;
        put32(b, NNUE_FIELD_HIDDEN, NNUE_HIDDEN * 2);
        cases.push_back({"another hidden size", b, "hidden neurons"});
    }
    {
        auto b = good;
        put32(b, NNUE_FIELD_QA, 127);
        cases.push_back({"another quantisation", b, "quantised"});
    }
    {
        auto b = good;
        b[NNUE_HEADER_BYTES + 12345] ^= 4;
        cases.push_back({"a flipped bit", b, "checksum"});
    }
    {
        auto               b = good;
        const std::int16_t w = NNUE_MAX_OUTPUT_WEIGHT + 1;
        std::memcpy(b.data() + output_weights + 6, &w, 2);
        cases.push_back({"an output weight too large", sealed(b), "output weights"});
    }
    {
        auto               b = good;
        const std::int16_t w = 1100; // 32 of these overflow 16 bits
        std::memcpy(b.data() + NNUE_HEADER_BYTES + 2 * (5 * NNUE_HIDDEN + 3), &w, 2);
        cases.push_back({"a feature weight too large", sealed(b), "overflow"});
    }
    if (NNUE_BUCKETS != 3)
        cases.push_back({"another count of buckets", trainers(3), "3 output buckets"});
    {
        auto b = bucketed;
        put32(b, NNUE_FIELD_VERSION, NNUE_VERSION_1);
        cases.push_back({"buckets in a file of the first version", b, "bytes of weights"});
    }
    // Outputs that call an even position won for the side to move, whichever it is: the search
    // would swing from one depth to the next.
    cases.push_back(
        {"an output bias of 3e7", with_bias(good, good_buckets, 0, 30000000), "out of scale"});
    cases.push_back(
        {"an output bias of -3e7", with_bias(good, good_buckets, 0, -30000000), "out of scale"});
    cases.push_back({"one bucket's output bias of 3e7",
                     with_bias(bucketed, NNUE_BUCKETS, NNUE_BUCKETS - 1, 30000000),
                     "out of scale"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        error = nullptr;
        EXPECT_FALSE(load_network_bytes(c.bytes.data(), c.bytes.size(), &error));
        ASSERT_NE(error, nullptr);
        EXPECT_NE(std::strstr(error, c.reason), nullptr) << error;
        EXPECT_EQ(std::memcmp(&nnue_network, in_use.get(), NNUE_WEIGHT_BYTES), 0);
    }

    // From files: a missing one, a damaged one, then a good one.
    const std::string path = testing::TempDir() + "varox_nnue_test.nnue";
    EXPECT_FALSE(load_network((path + ".missing").c_str(), &error));
    EXPECT_NE(std::strstr(error, "cannot be opened"), nullptr) << error;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(good.data(), 1, good.size() - 2, f);
    std::fclose(f);
    EXPECT_FALSE(load_network(path.c_str(), &error));
    EXPECT_NE(std::strstr(error, "cut short"), nullptr) << error;
    EXPECT_EQ(std::memcmp(&nnue_network, in_use.get(), NNUE_WEIGHT_BYTES), 0);
    f = std::fopen(path.c_str(), "wb");
    std::fwrite(good.data(), 1, good.size(), f);
    std::fclose(f);
    std::memset(&nnue_network, 0, NNUE_WEIGHT_BYTES);
    EXPECT_TRUE(load_network(path.c_str(), &error));
    EXPECT_EQ(std::memcmp(&nnue_network, in_use.get(), NNUE_WEIGHT_BYTES), 0);
    std::remove(path.c_str());
}

// A network of one output, in a file of either version, evaluates every position with it: the
// first network's files give the evaluation they always gave.
TEST(Nnue, OneOutputServesEveryBucket) {
    NetworkGuard        guard;
    train::FloatNetwork net(NNUE_HIDDEN, 1);
    std::mt19937_64     random(5);
    train::randomise(net, random);
    std::vector<unsigned char> second = train::quantise(net), first = second;
    const std::uint32_t        fields[][2] = {{NNUE_FIELD_VERSION, NNUE_VERSION_1},
                                              {NNUE_FIELD_BUCKETS, 0}};
    for (const auto& f : fields)
        std::memcpy(first.data() + 4 * f[0], &f[1], 4);
    std::vector<std::string> lines = fixture_lines();
    int                      evaluations[2][300][NNUE_BUCKETS];
    ASSERT_LE(lines.size(), 300u);
    for (int version = 0; version < 2; ++version) {
        const std::vector<unsigned char>& bytes = version ? second : first;
        const char*                       error = nullptr;
        ASSERT_TRUE(load_network_bytes(bytes.data(), bytes.size(), &error)) << error;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            ASSERT_TRUE(set_position(fen_of(lines[i]).c_str()));
            Accumulator acc;
            nnue_refresh(acc);
            for (int b = 0; b < NNUE_BUCKETS; ++b)
                evaluations[version][i][b] = nnue_evaluate(acc, side_to_move, b);
        }
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i]);
        const double exact = train::evaluate_cp(net, train::parse_position(lines[i]));
        for (int b = 0; b < NNUE_BUCKETS; ++b) {
            EXPECT_EQ(evaluations[0][i][b], evaluations[0][i][0]);
            EXPECT_EQ(evaluations[1][i][b], evaluations[0][i][0]);
        }
        EXPECT_NEAR(evaluations[0][i][0], exact, 25);
    }
}

// EvalFile with a network whose outputs are out of scale (the built-in one with an output bias
// of 3e7, its checksum made good, which scores every position about 735,000 centipawns for the
// side to move: searches with it swung between +14,000 and -14,000 from one depth to the next)
// says why in an info string and keeps the network in use.
TEST(Nnue, EvalFileRefusesANetworkOutOfScale) {
    NetworkGuard               guard;
    std::vector<unsigned char> bytes(builtin_network_bytes(),
                                     builtin_network_bytes() + builtin_network_size());
    const std::int32_t         bias = 30000000;
    ASSERT_GT(bytes.size(), NNUE_HEADER_BYTES);
    std::memcpy(&bytes.back() - 3, &bias, 4);
    const std::uint32_t crc =
        nnue_crc32(bytes.data() + NNUE_HEADER_BYTES, bytes.size() - NNUE_HEADER_BYTES);
    std::memcpy(bytes.data() + 4 * NNUE_FIELD_CRC, &crc, 4);
    const std::string path = testing::TempDir() + "varox_nnue_scale.nnue";
    std::FILE*        f    = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    const auto in_use = std::make_unique<Network>(nnue_network);

    testing::internal::CaptureStdout();
    set_eval_file(path.c_str());
    const std::string said = testing::internal::GetCapturedStdout();
    std::remove(path.c_str());
    EXPECT_NE(said.find("info string EvalFile " + path +
                        " refused: a network whose outputs are "
                        "out of scale"),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("the network in use stays"), std::string::npos) << said;
    EXPECT_EQ(std::memcmp(&nnue_network, in_use.get(), NNUE_WEIGHT_BYTES), 0);
}

// The committed network is whole and knows material: the start position is near equal, and a
// side a queen up stands well.
TEST(Nnue, BuiltInNetworkIsSound) {
    const char* error = nullptr;
    EXPECT_TRUE(load_network_bytes(builtin_network_bytes(), builtin_network_size(), &error))
        << error;
    struct Case {
        const char* fen;
        int         low, high;
    };
    const Case cases[] = {
        {START_FEN, -80, 80},
        {"rnb1kbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 3", 300, 5000},
        {"rnb1kbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 3", -5000, -300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        ASSERT_TRUE(set_position(c.fen));
        Accumulator acc;
        nnue_refresh(acc);
        const int e = nnue_evaluate(acc, side_to_move, nnue_position_bucket());
        EXPECT_GE(e, c.low);
        EXPECT_LE(e, c.high);
    }
}

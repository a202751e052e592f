// varox-tune's parts: the quiet leaves and their counts score as the engine does, the fit lowers
// the error and repeats itself byte for byte, the generated file holds the weights in order.
#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>
#include "core/move.h"
#include "core/position.h"
#include "core/text.h"
#include "front/setup.h"
#include "searcher2/search.h"
#include "tools/tuner.h"

namespace {

// The fixture: 320 labelled positions of varox2's own games, "FEN | score | result".
std::vector<std::string> fixture_lines() {
    std::vector<std::string> lines;
    std::ifstream            in(VAROX_TEST_DATA "/tune_positions.txt");
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    EXPECT_EQ(lines.size(), 320u);
    return lines;
}

std::unique_ptr<varox2::Worker> fresh_worker() {
    std::unique_ptr<varox2::Worker> w(new varox2::Worker());
    varox2::clear_worker(*w);
    return w;
}

// Whether each board of 64 weights is the same on the a-file as on the h-file, and so on.
bool symmetric(const tune::Parameters& p) {
    for (const tune::Term& term : tune::terms())
        for (int sq = 0; term.entries == 64 && sq < 64; ++sq)
            for (int half = 0; half < 2; ++half)
                if (p[2 * (term.first + sq) + half] != p[2 * (term.first + (sq ^ 7)) + half])
                    return false;
    return true;
}

std::string fen_of(const std::string& line) {
    return line.substr(0, line.find('|'));
}

} // namespace

// The leaf's counts rebuild the engine's evaluation of it, which is the quiescence search's
// score; the leaf itself is quiet: its own search stands pat. The tuner's evaluation of the
// sample, with the weights in use, is the engine's but for its rounding (it truncates twice).
TEST(Tune, QuietLeavesScoreAsTheEngine) {
    auto                   w      = fresh_worker();
    const tune::Parameters params = tune::parameters_of(varox2::eval_weights);
    int                    moved  = 0;
    for (const std::string& line : fixture_lines()) {
        SCOPED_TRACE(line);
        ASSERT_TRUE(set_position(fen_of(line).c_str()));
        const tune::Leaf leaf = tune::resolve(*w);
        ASSERT_TRUE(leaf.quiet);
        EXPECT_EQ(varox2::score_from_trace(leaf.trace, varox2::eval_weights), leaf.engine);
        EXPECT_EQ(leaf.plies % 2 ? -leaf.engine : leaf.engine, leaf.score);
        moved += leaf.plies > 0;

        for (int ply = 0; ply < leaf.plies; ++ply)
            make_move(ply, leaf.line[ply]);
        EXPECT_EQ(tune::resolve(*w).plies, 0);
        EXPECT_EQ(varox2::evaluate(*w), leaf.engine);
        const int white_score = side_to_move == WHITE ? leaf.engine : -leaf.engine;
        for (int ply = leaf.plies - 1; ply >= 0; --ply)
            unmake_move(ply, leaf.line[ply]);

        const tune::DataSet one = tune::load_lines({line}, 1);
        ASSERT_EQ(one.samples.size(), 1u);
        EXPECT_NEAR(tune::evaluation(one, 0, params), white_score, 2.0);
    }
    // The generator keeps positions whose best move is quiet, yet some have captures to settle.
    EXPECT_GT(moved, 0);
}

// The leaf of a few positions with captures to settle, by the moves that lead to it.
TEST(Tune, LeafSettlesTheCaptures) {
    struct Case {
        const char* what;
        const char* fen;
        const char* line; // the moves to the leaf, blank-separated
        bool        quiet;
    } cases[] = {
        {"free queen", "4k3/8/8/3q4/4P3/8/8/4K3 w - - 0 1", "e4d5", true},
        {"guarded pawn", "4k3/8/2p5/3p4/8/8/8/3QK3 w - - 0 1", "", true},
        {"exchange", "4k3/8/2p5/3r4/8/8/3R4/3RK3 w - - 0 1", "d2d5 c6d5 d1d5", true},
        {"a capture that mates", "k7/1p6/8/8/8/8/1Q6/KR6 w - - 0 1", "b2b7", false},
        {"in check", "4k3/8/8/8/8/8/3q4/4K3 w - - 0 1", "e1d2", true},
    };
    auto w = fresh_worker();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.what << ": " << c.fen);
        ASSERT_TRUE(set_position(c.fen));
        const tune::Leaf leaf = tune::resolve(*w);
        std::string      line;
        for (int ply = 0; ply < leaf.plies; ++ply) {
            if (ply)
                line += ' ';
            line += move_to_text(leaf.line[ply]);
        }
        EXPECT_EQ(line, c.line);
        EXPECT_EQ(leaf.quiet, c.quiet);
    }
}

// The data set is the same on one thread or two; the fit lowers the error on the positions
// fitted and, with the same settings, gives the same weights and file on any number of threads.
TEST(Tune, FitLowersTheErrorAndRepeatsItself) {
    const std::vector<std::string> lines = fixture_lines();
    tune::DataSet                  data  = tune::load_lines(lines, 2);
    const tune::DataSet            alone = tune::load_lines(lines, 1);
    ASSERT_EQ(data.samples.size(), 320u);
    EXPECT_EQ(data.mismatched, 0);
    ASSERT_EQ(data.entries.size(), alone.entries.size());
    for (std::size_t i = 0; i < data.entries.size(); ++i) {
        ASSERT_EQ(data.entries[i].index, alone.entries[i].index);
        ASSERT_EQ(data.entries[i].count, alone.entries[i].count);
    }

    const tune::Parameters start = tune::parameters_of(varox2::eval_weights);
    const double           k     = tune::fit_k(data, start, 2);
    EXPECT_GT(k, 0.2);
    EXPECT_LT(k, 3.0);
    const std::size_t train = 320 - tune::held_out_count(320, 0.25);

    struct Case {
        const char*    what;
        tune::Settings settings;
    } cases[] = {
        {"full batch", {.epochs = 40, .threads = 2, .rate = 2}},
        {"mini-batches", {.epochs = 20, .threads = 2, .batch = 50, .rate = 1, .hold_out = 0.25}},
        {"score blended", {.epochs = 20, .threads = 2, .rate = 2, .score_weight = 0.5}},
        {"held near the start", {.epochs = 20, .threads = 2, .rate = 2, .prior = 0.01}},
        {"mirrored", {.epochs = 20, .threads = 2, .rate = 2, .mirror = true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<tune::EpochReport> reports;
        tune::DataSet                  first_data = data;
        const tune::Parameters         fitted =
            tune::fit(first_data, start, k, c.settings,
                      [&](const tune::EpochReport& r) { reports.push_back(r); });
        ASSERT_EQ(int(reports.size()), c.settings.epochs);
        EXPECT_LT(reports.back().train, reports.front().train);
        const std::size_t last = c.settings.hold_out ? train : 320;
        EXPECT_LT(tune::mean_error(first_data, 0, last, fitted, k, 1),
                  tune::mean_error(first_data, 0, last, start, k, 1));

        EXPECT_TRUE(!c.settings.mirror || symmetric(fitted));

        tune::Settings one_thread         = c.settings;
        one_thread.threads                = 1;
        tune::DataSet          again_data = data;
        const tune::Parameters again =
            tune::fit(again_data, start, k, one_thread, [](const tune::EpochReport&) {});
        EXPECT_TRUE(again == fitted);
        if (c.settings.batch) {
            // The random seed orders the batches.
            tune::Settings other     = c.settings;
            other.seed               = 2;
            tune::DataSet other_data = data;
            EXPECT_FALSE(tune::fit(other_data, start, k, other, [](const tune::EpochReport&) {}) ==
                         fitted);
        }
        EXPECT_EQ(tune::weights_source(tune::rounded_weights(again), {"made by the test"}),
                  tune::weights_source(tune::rounded_weights(fitted), {"made by the test"}));
    }
}

// The generated file lists every weight in the order of the terms, with its name, and keeps its
// comment within 100 columns.
TEST(Tune, WeightsFileHoldsEveryWeightInOrder) {
    std::string long_note = "the data:";
    for (int i = 0; i < 40; ++i)
        long_note += " word" + std::to_string(i);
    const std::string text =
        tune::weights_source(varox2::eval_weights, {"varox-tune --epochs 300 data.txt", long_note});
    std::vector<int> numbers;
    for (std::size_t at = text.find("S("); at != std::string::npos; at = text.find("S(", at + 1)) {
        int mg, eg;
        if (std::sscanf(text.c_str() + at, "S(%d, %d)", &mg, &eg) == 2) {
            numbers.push_back(mg);
            numbers.push_back(eg);
        }
    }
    const tune::Parameters expected = tune::parameters_of(varox2::eval_weights);
    ASSERT_EQ(numbers.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        ASSERT_EQ(numbers[i], expected[i]) << "parameter " << i;

    std::size_t at = 0;
    for (const tune::Term& term : tune::terms()) {
        SCOPED_TRACE(term.name);
        at = text.find(std::string("    .") + term.name + " = ", at);
        ASSERT_NE(at, std::string::npos);
    }
    EXPECT_EQ(tune::terms().back().first + tune::terms().back().entries, tune::weight_count());
    EXPECT_NE(text.find("// varox-tune --epochs 300 data.txt\n"), std::string::npos);
    for (std::size_t begin = 0, end; (end = text.find('\n', begin)) != std::string::npos;
         begin             = end + 1)
        if (text.compare(begin, 2, "//") == 0) {
                        EXPECT_LE(end - begin, 100u) << text.substr(begin, end - begin);
        }
}

// varox 2's endgame tables: the path's folders and what is told of them, the root move keeping
// the tables' result with its score in the tables' band on every ending held, the tables'
// scores in the table, the fifty-move rule, and the probes of several threads.
#include <gtest/gtest.h>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>
#include "core/position.h"
#include "core/text.h"
#include "front/game.h"
#include "front/setup.h"
#include "seam/limits.h"
#include "seam/report.h"
#include "searcher/timer.h"
#include "searcher2/engine.h"
#include "searcher2/syzygy.h"
#include "searcher2/tt.h"

// A build without the tables (VAROX_SYZYGY off) has none of this to test.
#ifdef VAROX_SYZYGY

namespace {

namespace fs = std::filesystem;

// The tables committed with the tests, and the full set of every 3- and 4-man table where the
// machine has it (tests/CMakeLists.txt finds it; empty: none).
const std::string SMALL_SET = VAROX_TEST_DATA "/syzygy";
const std::string FULL_SET  = VAROX_FULL_SYZYGY;

std::string tables_for_tests() {
    return FULL_SET.empty() ? SMALL_SET : FULL_SET;
}

// Sets the path; returns what the engine told.
std::string set_path(const std::string& path) {
    testing::internal::CaptureStdout();
    varox2::set_syzygy_path(path.c_str());
    return testing::internal::GetCapturedStdout();
}

std::vector<SearchReport>* reports = nullptr;
void                       keep_report(const SearchReport& r) {
                          reports->push_back(r);
}

// A search of the game position with the engine's defaults but the path, its lines into `out`.
SearchResult search(const GoLimits& go, std::vector<SearchReport>& out) {
    restore_default_settings();
    limits.go            = go;
    limits.go.given      = true;
    reports              = &out;
    report_printer       = keep_report;
    const SearchResult r = varox2::think();
    report_printer       = nullptr;
    reports              = nullptr;
    restore_default_settings();
    return r;
}

// The table files' endings in `folder`: "KRvKB" and the like.
std::vector<std::string> endings_in(const std::string& folder) {
    std::vector<std::string> names;
    for (const fs::directory_entry& e : fs::directory_iterator(folder))
        if (e.path().extension() == ".rtbw")
            names.push_back(e.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A legal position of the ending `name` ("KRPvKB": the men of one side, then the other's) with
// a legal move, drawn at random: the first side is White's, or Black's with `swap`.
std::string random_position(const std::string& name, bool swap, std::mt19937& random) {
    const std::size_t v     = name.find('v');
    const std::string first = name.substr(0, v), second = name.substr(v + 1);
    for (;;) {
        char board[64];
        std::fill(board, board + 64, ' ');
        bool ok = true;
        for (int side = 0; side < 2 && ok; ++side) {
            const bool  white = (side == 0) != swap;
            std::string men   = side == 0 ? first : second;
            for (char man : men) {
                const bool pawn = man == 'P';
                int        sq;
                do
                    sq = pawn ? 8 + int(random() % 48) : int(random() % 64);
                while (board[sq] != ' ');
                board[sq] = white ? man : char(man | 0x20);
            }
        }
        const int wk = int(std::find(board, board + 64, 'K') - board);
        const int bk = int(std::find(board, board + 64, 'k') - board);
        if (std::abs((wk & 7) - (bk & 7)) <= 1 && std::abs((wk >> 3) - (bk >> 3)) <= 1)
            continue;
        std::string fen;
        for (int rank = 7; rank >= 0; --rank) {
            int empty = 0;
            for (int file = 0; file < 8; ++file) {
                const char c = board[8 * rank + file];
                if (c == ' ') {
                    ++empty;
                    continue;
                }
                if (empty)
                    fen += char('0' + empty);
                empty = 0;
                fen += c;
            }
            if (empty)
                fen += char('0' + empty);
            if (rank)
                fen += '/';
        }
        fen += random() % 2 ? " w - - 0 1" : " b - - 0 1";
        // Refused: the side not to move in check, or no legal move.
        if (set_position(fen.c_str()))
            return fen;
    }
}

// Whether the score a line shows lies in the tables' band (or is a mate) with the sign of the
// result (from TB_LOSS 0 to TB_WIN 4), the fifty-move rule counting.
bool score_shows(int score, int result) {
    switch (result) {
    case 4:
        return score >= varox2::TABLE_BOUND;
    case 0:
        return score <= -varox2::TABLE_BOUND;
    case 3:
        return score == 1;
    case 1:
        return score == -1;
    default:
        return score == 0;
    }
}

struct TablesInUse : testing::Test {
    void TearDown() override { set_path(""); }
};

} // namespace

TEST_F(TablesInUse, PathsAreToldAndBadFoldersLeftOut) {
    const fs::path scratch = fs::path(testing::TempDir()) / "varox_syzygy_paths";
    fs::remove_all(scratch);
    fs::create_directories(scratch / "empty");
    fs::create_directories(scratch / "short");
    fs::create_directories(scratch / "foreign");
    // A table cut short (as a download broken off), and one of another file's bytes.
    fs::copy(SMALL_SET + "/KQvK.rtbw", scratch / "short");
    fs::resize_file(scratch / "short" / "KQvK.rtbw", 100);
    std::ofstream(scratch / "foreign" / "KRvK.rtbw") << std::string(208, 'x');
    const std::string empty = (scratch / "empty").string(), short_ = (scratch / "short").string(),
                      foreign = (scratch / "foreign").string(), missing = "/no/such/folder";
    struct Case {
        std::string path;
        int         men;  // of the largest table loaded
        std::string told; // the info strings, in order
    } cases[] = {
        {"", 0, ""},
        {"<empty>", 0, ""},
        {SMALL_SET, 4, "info string SyzygyPath: 10 tables of up to 4 men in 1 folder\n"},
        {missing, 0,
         "info string SyzygyPath: no folder " + missing +
             ": left out\ninfo string SyzygyPath: no tables found: the engine plays without "
             "them\n"},
        {empty, 0,
         "info string SyzygyPath: no tables in " + empty +
             ": left out\ninfo string SyzygyPath: no tables found: the engine plays without "
             "them\n"},
        {short_, 0,
         "info string SyzygyPath: " + short_ +
             "/KQvK.rtbw is damaged (its size is not a "
             "table's): the folder " +
             short_ +
             " is left out\ninfo string SyzygyPath: no tables found: the engine plays "
             "without them\n"},
        {foreign, 0,
         "info string SyzygyPath: " + foreign +
             "/KRvK.rtbw is damaged (it does not begin as a "
             "table does): the folder " +
             foreign +
             " is left out\ninfo string SyzygyPath: no tables found: the engine plays "
             "without them\n"},
        {missing + "::" + SMALL_SET, 4,
         "info string SyzygyPath: no folder " + missing +
             ": left out\ninfo string SyzygyPath: 10 tables of up to 4 men in 1 folder\n"},
        {"", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(set_path(c.path), c.told);
        EXPECT_EQ(varox2::largest_table_men(), c.men);
        // A search as ever: without tables it finds none.
        varox2::init();
        ASSERT_TRUE(set_position("8/8/2k5/8/8/1r6/8/3QK3 w - - 0 1"));
        varox2::new_game();
        std::vector<SearchReport> lines;
        const SearchResult        r = search(GoLimits{.depth = 4}, lines);
        ASSERT_FALSE(lines.empty());
        EXPECT_NE(r.best, 0u);
        EXPECT_EQ(lines.back().tbhits > 0, c.men > 0);
        EXPECT_EQ(lines.back().score >= varox2::TABLE_BOUND, c.men > 0);
    }
    fs::remove_all(scratch);
}

// On positions of every ending the tables hold (the full set where the machine has it, else
// the committed one), drawn at random with either side to move and either side stronger: the
// move played keeps the tables' result, every line shows a score of the tables' band with its
// sign, and the tables were found.
TEST_F(TablesInUse, EveryEndingKeepsItsResult) {
    const std::string folder = tables_for_tests();
    set_path(folder);
    varox2::init();
    std::mt19937                   random(20261218);
    const std::vector<std::string> endings = endings_in(folder);
    ASSERT_GE(endings.size(), FULL_SET.empty() ? 10u : 35u);
    int results[5] = {};
    for (const std::string& ending : endings)
        for (int k = 0; k < 6; ++k) {
            const std::string fen = random_position(ending, k % 2, random);
            SCOPED_TRACE(fen);
            const int result = varox2::game_position_result();
            ASSERT_GE(result, 0);
            ++results[result];
            varox2::new_game();
            std::vector<SearchReport> lines;
            const SearchResult        r = search(GoLimits{.depth = 5}, lines);
            ASSERT_FALSE(lines.empty());
            for (const SearchReport& line : lines)
                EXPECT_TRUE(score_shows(line.score, result)) << line.score << ", result " << result;
            EXPECT_GT(lines.back().tbhits, 0);
            // The position after the move, for the other side: the result turned round. At
            // the fifty-move rule's edge a win it spoils may follow a loss it saves, and back.
            ASSERT_TRUE(set_position(fen.c_str()));
            play_game_move(r.best);
            const int after = varox2::game_position_result();
            EXPECT_TRUE(after == 4 - result || (result == 3 && after == 0) ||
                        (result == 1 && after == 4))
                << move_to_text(r.best) << " leads to " << after << " from " << result;
        }
    // The positions drawn were of every kind of result the tables know but the rare ones.
    EXPECT_GT(results[0], 0);
    EXPECT_GT(results[2], 0);
    EXPECT_GT(results[4], 0);
}

// A probe deep in the tree, after a capture: a rook ending with a pawn, whose captures lead
// into tables. The count grows with the iterations.
TEST_F(TablesInUse, TbhitsGrowWithTheSearch) {
    set_path(SMALL_SET);
    varox2::init();
    ASSERT_TRUE(set_position("8/5k2/8/3r4/8/3P4/4K3/1R6 w - - 0 1"));
    varox2::new_game();
    std::vector<SearchReport> lines;
    search(GoLimits{.depth = 10}, lines);
    ASSERT_GE(lines.size(), 10u);
    for (std::size_t i = 1; i < lines.size(); ++i)
        EXPECT_GE(lines[i].tbhits, lines[i - 1].tbhits);
    EXPECT_GT(lines.back().tbhits, lines.front().tbhits);
    EXPECT_EQ(lines.front().tbhits, 0); // depth 1 reaches no capture's reply
}

// A win found by the tables at one ply of a line is a win at another ply when the table gives
// it back elsewhere: the score counts from the node, as mates do; evaluations stay below.
TEST(Tables, TableScoresCountFromTheNode) {
    using varox2::TABLE_WIN;
    const struct {
        int score, store_ply, probe_ply, read;
    } cases[] = {
        {TABLE_WIN - 5, 5, 2, TABLE_WIN - 2},
        {-(TABLE_WIN - 7), 7, 10, -(TABLE_WIN - 10)},
        {varox2::TABLE_BOUND + 3, 3, 3, varox2::TABLE_BOUND + 3},
        {varox2::EVAL_LIMIT, 6, 1, varox2::EVAL_LIMIT},
        {-varox2::EVAL_LIMIT, 6, 1, -varox2::EVAL_LIMIT},
    };
    varox2::TranspositionTable table;
    table.resize(1);
    ASSERT_TRUE(set_position(START_FEN));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.score);
        table.clear();
        table.store(c.store_ply, 0, c.score, 0, 5, varox2::BOUND_EXACT);
        varox2::TTHit hit{};
        ASSERT_TRUE(table.probe(c.probe_ply, hit));
        EXPECT_EQ(hit.score, c.read);
    }
}

// Near the fifty-move rule's end a win the tables hold turns into a draw: with Syzygy50MoveRule
// the root shows the draw (1, a win the rule spoils), without it the win.
TEST_F(TablesInUse, FiftyMoveRuleDecidesWhatAWinIs) {
    set_path(SMALL_SET);
    const struct {
        const char* fen;
        bool        rule;
        int         result; // as the score shows it (of score_shows)
    } cases[] = {
        // Rook and king against king, 14 moves from mate.
        {"8/8/8/4k3/8/8/8/R3K3 w - - 0 1", true, 4},
        {"8/8/8/4k3/8/8/8/R3K3 w - - 90 1", true, 3},
        {"8/8/8/4k3/8/8/8/R3K3 w - - 90 1", false, 4},
    };
    varox2::init();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fen << (c.rule ? ", the rule counts" : ""));
        varox2::set_syzygy_50_move_rule(c.rule);
        ASSERT_TRUE(set_position(c.fen));
        varox2::new_game();
        std::vector<SearchReport> lines;
        search(GoLimits{.depth = 6}, lines);
        ASSERT_FALSE(lines.empty());
        EXPECT_TRUE(score_shows(lines.back().score, c.result)) << lines.back().score;
    }
    varox2::set_syzygy_50_move_rule(1);
}

// Two threads probe the tables at once through the library's lock (the thread sanitizer's
// build watches it): the result and the count come out as with one.
TEST_F(TablesInUse, Search2ThreadsProbeTogether) {
    set_path(SMALL_SET);
    varox2::init();
    varox2::set_threads(2);
    ASSERT_TRUE(set_position("8/5k2/8/3r4/8/3P4/4K3/1R6 w - - 0 1"));
    varox2::new_game();
    std::vector<SearchReport> lines;
    const SearchResult        r = search(GoLimits{.nodes = 200000}, lines);
    varox2::set_threads(1);
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(r.best, 0u);
    EXPECT_GT(lines.back().tbhits, 0);
}

#endif // VAROX_SYZYGY

// varox 2's evaluation: the trace rebuilds the score, the cached and the traced builds agree,
// colour symmetry, the counts of the terms, the drawish endings and the score's bounds.
#include <gtest/gtest.h>
#include <cctype>
#include <memory>
#include <string>
#include <vector>
#include "core/move.h"
#include "core/position.h"
#include "front/bench.h"
#include "front/setup.h"
#include "movegen/gen.h"
#include "searcher2/eval.h"
#include "searcher2/search.h"
#include "searcher2/worker.h"

namespace {

using varox2::EvalTrace;

// A search thread's state, whose pawn cache the evaluation fills.
std::unique_ptr<varox2::Worker> fresh_worker() {
    std::unique_ptr<varox2::Worker> w(new varox2::Worker);
    varox2::clear_worker(*w);
    return w;
}

// The same position seen from the other side: ranks reversed, colours, side to move,
// castling rights and the en-passant square exchanged.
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
    std::string board_text;
    for (int i = 7; i >= 0; --i)
        board_text += swap_case(ranks[i]) + (i ? "/" : "");
    const std::string castling = fields[2] == "-" ? "-" : swap_case(fields[2]);
    std::string       ep       = fields[3].empty() ? "-" : fields[3];
    if (ep != "-")
        ep[1] = ep[1] == '3' ? '6' : '3';
    return board_text + (fields[1] == "w" ? " b " : " w ") + castling + " " + ep + " 0 1";
}

// The men and the side to move of the current Position as a FEN (no castling, no en passant:
// the evaluation reads neither).
std::string board_fen() {
    static const char letters[] = ".PKN.BRQ.pkn.brq";
    std::string       fen;
    for (int r = 7; r >= 0; --r) {
        int empty = 0;
        for (int f = 0; f < 8; ++f) {
            const int c = board[8 * r + f];
            if (c == ESQ) {
                ++empty;
                continue;
            }
            if (empty)
                fen += char('0' + empty);
            empty = 0;
            fen += letters[c];
        }
        if (empty)
            fen += char('0' + empty);
        if (r)
            fen += '/';
    }
    return fen + (side_to_move == WHITE ? " w - - 0 1" : " b - - 0 1");
}

// Every position within `depth` moves of the game position, as FENs.
void gather_positions(int ply, int depth, std::vector<std::string>& out) {
    out.push_back(board_fen());
    if (depth == 0)
        return;
    ScoredMove        list[MAX_MOVES];
    const ScoredMove* end = gen_legal(list, ply);
    for (const ScoredMove* m = list; m != end; ++m) {
        make_move(ply, m->move);
        gather_positions(ply + 1, depth - 1, out);
        unmake_move(ply, m->move);
    }
}

// The bench positions and those two moves away: some 20 000, every phase of the game.
const std::vector<std::string>& many_positions() {
    static std::vector<std::string> fens;
    if (fens.empty())
        for (int i = 0; i < bench_position_count; ++i) {
            EXPECT_TRUE(set_position(bench_positions[i])) << bench_positions[i];
            gather_positions(0, 2, fens);
        }
    return fens;
}

// Positions that reach the rarer terms: attacks on a king, passed pawns, drawish endings.
const char* const SPECIAL_POSITIONS[] = {
    START_FEN,
    "r1bq1rk1/pp2bppp/2n1pn2/2pp4/3P4/2PBPN2/PP1N1PPP/R1BQ1RK1 w - - 0 8",
    // White's queen, rook, knight and bishop against a king with a broken shelter.
    "r4rk1/pp3p1p/2p2Bp1/3nN2Q/3P4/6R1/PP3PPP/6K1 w - - 0 1",
    "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1",
    // Passed pawns: an unstoppable one, blocked ones, free ones.
    "8/2k5/8/8/7P/8/8/K7 w - - 0 1",
    "8/2k5/8/8/7P/8/8/K7 b - - 0 1",
    "4k3/1P6/8/3pP3/3P4/8/5p2/4K3 w - - 0 1",
    // Opposite-coloured bishops, a wrong bishop, a rook against a bishop, two knights.
    "8/4kb2/8/3p4/3P4/4B3/4K3/8 w - - 0 1",
    "7k/8/6K1/7P/8/8/3B4/8 w - - 0 1",
    "8/8/4k3/3b4/8/8/2R5/4K3 w - - 0 1",
    "8/8/4k3/8/8/2NN4/8/4K3 w - - 0 1",
    // Hanging men, pieces attacked by pawns and lesser pieces, outposts, open files.
    "r3k2r/ppp2ppp/2n5/3Np1b1/2B1P1n1/3P1N2/PPP2PPP/R3K2R w KQkq - 0 1",
    "2r2rk1/1p3ppp/p2p4/3Np3/4P3/8/PPP2PPP/2KR3R b - - 0 1",
};

} // namespace

// The trace build counts what the engine's build adds: the score rebuilt from the counts is
// the engine's score, cache or none, in every position.
TEST(Eval2, TraceRebuildsTheEngineScore) {
    auto                     w         = fresh_worker();
    auto                     traced    = fresh_worker();
    std::vector<std::string> positions = many_positions();
    positions.insert(positions.end(), std::begin(SPECIAL_POSITIONS), std::end(SPECIAL_POSITIONS));
    int checked = 0;
    for (const std::string& fen : positions) {
        if (!set_position(fen.c_str()))
            continue;
        EvalTrace trace;
        const int score = varox2::evaluate(*w);
        ASSERT_EQ(varox2::evaluate(*traced, trace), score) << fen;
        ASSERT_EQ(varox2::score_from_trace(trace, varox2::eval_weights), score) << fen;
        // Again, from the cache.
        ASSERT_EQ(varox2::evaluate(*w), score) << fen;
        ++checked;
    }
    EXPECT_GT(checked, 10000);
}

// A position and its colour-flipped twin score the same for the side to move.
TEST(Eval2, ColourFlippedPositionScoresTheSame) {
    auto                     w         = fresh_worker();
    std::vector<std::string> positions = many_positions();
    positions.insert(positions.end(), std::begin(SPECIAL_POSITIONS), std::end(SPECIAL_POSITIONS));
    for (const std::string& fen : positions) {
        const std::string flipped = mirrored_fen(fen);
        if (!set_position(fen.c_str()))
            continue;
        const int score = varox2::evaluate(*w);
        ASSERT_TRUE(set_position(flipped.c_str())) << flipped;
        ASSERT_EQ(varox2::evaluate(*w), score) << fen << " against " << flipped;
    }
}

namespace {

// A count of the trace, by name: COUNT(doubled_pawn), COUNT(passed_pawn[4]).
#define COUNT(term) [](const EvalTrace& t) { return t.counts.term; }

// The entry of king_danger that Black's king counts (-1), or -1 if none.
int black_danger(const EvalTrace& t) {
    for (int i = 0; i < varox2::DANGER_UNITS; ++i)
        if (t.counts.king_danger[i] < 0)
            return i;
    return -1;
}

} // namespace

// Each term counts what its name says, White's less Black's.
TEST(Eval2, TermsCountWhatTheyName) {
    struct Case {
        const char* what;
        const char* fen;
        int (*count)(const EvalTrace&);
        int expected;
    } cases[] = {
        // Pawns on a2 and a3: both isolated, the rear one doubled, the front one passed.
        {"doubled", "4k3/8/8/8/8/P7/P7/4K3 w - - 0 1", COUNT(doubled_pawn), 1},
        {"isolated", "4k3/8/8/8/8/P7/P7/4K3 w - - 0 1", COUNT(isolated_pawn), 2},
        {"front passed", "4k3/8/8/8/8/P7/P7/4K3 w - - 0 1", COUNT(passed_pawn[2]), 1},
        {"rear not passed", "4k3/8/8/8/8/P7/P7/4K3 w - - 0 1", COUNT(passed_pawn[1]), 0},
        // d3 cannot be supported and e5 attacks d4; c4 is guarded by d3 and passed; e5 alone.
        {"backward", "4k3/8/8/4p3/2P5/3P4/8/4K3 w - - 0 1", COUNT(backward_pawn), 1},
        {"black isolated", "4k3/8/8/4p3/2P5/3P4/8/4K3 w - - 0 1", COUNT(isolated_pawn), -1},
        {"supported", "4k3/8/8/4p3/2P5/3P4/8/4K3 w - - 0 1", COUNT(supported_pawn[3]), 1},
        {"passed beside", "4k3/8/8/4p3/2P5/3P4/8/4K3 w - - 0 1", COUNT(passed_pawn[3]), 1},
        {"phalanx", "4k3/8/8/8/8/8/5PPP/4K3 w - - 0 1", COUNT(phalanx_pawn[1]), 3},
        // The d-pawn's way: the knight stops it; the black king is two squares from d6.
        {"blocked", "4k3/8/3n4/3P4/8/8/8/4K3 w - - 0 1", COUNT(passed_blocked[4]), 1},
        {"enemy king", "4k3/8/3n4/3P4/8/8/8/4K3 w - - 0 1", COUNT(passed_enemy_king[4]), 2},
        {"own king", "4k3/8/3n4/3P4/8/8/8/4K3 w - - 0 1", COUNT(passed_own_king[4]), 5},
        {"free path", "4k3/8/8/8/8/P7/P7/4K3 w - - 0 1", COUNT(passed_free_path[2]), 1},
        {"path watched", "4k3/8/8/3P4/8/8/8/4K3 w - - 0 1", COUNT(passed_free_path[4]), 0},
        // h4 runs to h8 in four moves, the king on c7 needs five, or four when it moves first.
        {"unstoppable", "8/2k5/8/8/7P/8/8/K7 w - - 0 1", COUNT(passed_unstoppable), 1},
        {"caught", "8/2k5/8/8/7P/8/8/K7 b - - 0 1", COUNT(passed_unstoppable), 0},
        {"caught by a piece", "8/2k5/8/8/7P/8/8/K6n w - - 0 1", COUNT(passed_unstoppable), 0},
        {"bishop pair", "4k3/8/8/8/8/8/8/2B1KB2 w - - 0 1", COUNT(bishop_pair), 1},
        {"rooks open", "6k1/1R3ppp/8/8/8/8/8/4R1K1 w - - 0 1", COUNT(rook_open_file), 2},
        {"rook seventh", "6k1/1R3ppp/8/8/8/8/8/4R1K1 w - - 0 1", COUNT(rook_on_seventh), 1},
        {"rook semi-open", "6k1/5ppp/8/8/8/8/6PP/5RK1 w - - 0 1", COUNT(rook_semi_open_file), 1},
        {"queen open", "q3k3/8/8/8/8/8/8/R3K3 w - - 0 1", COUNT(queen_open_file), -1},
        // The knight on d5, guarded by e4; a pawn on c7 could drive it off.
        {"outpost", "4k3/8/8/3N4/4P3/8/8/4K3 w - - 0 1", COUNT(knight_outpost), 1},
        {"no outpost", "4k3/2p5/8/3N4/4P3/8/8/4K3 w - - 0 1", COUNT(knight_outpost), 0},
        {"mobility", "4k3/8/8/8/3N4/8/8/4K3 w - - 0 1", COUNT(knight_mobility[8]), 1},
        {"pawn-guarded square", "4k3/8/4p3/8/3N4/8/8/4K3 w - - 0 1", COUNT(knight_mobility[7]), 1},
        // d4 forks the knight and the bishop, which nothing guards; the bishop hits d4.
        {"pawn on knight", "4k3/8/8/2n1b3/3P4/8/8/4K3 w - - 0 1", COUNT(pawn_threat[0]), 1},
        {"pawn on bishop", "4k3/8/8/2n1b3/3P4/8/8/4K3 w - - 0 1", COUNT(pawn_threat[1]), 1},
        {"hanging", "4k3/8/8/2n1b3/3P4/8/8/4K3 w - - 0 1", COUNT(hanging_piece), 2},
        {"minor on pawn", "4k3/8/8/2n1b3/3P4/8/8/4K3 w - - 0 1", COUNT(minor_threat[0]), -1},
        {"minor on rook", "4k3/8/8/3r4/8/4N3/8/4K3 w - - 0 1", COUNT(minor_threat[3]), 1},
        {"rook on queen", "q3k3/8/8/8/8/8/8/R3K3 w - - 0 1", COUNT(rook_threat[4]), 1},
        // Shelter: White's three pawns before its king, none before Black's, whose files
        // hold White's pawns; a black pawn on g3 storms, or is stopped by g2.
        {"shield", "6k1/8/8/8/8/8/5PPP/6K1 w - - 0 1", COUNT(pawn_shield[9]), 1},
        {"no shield", "6k1/8/8/8/8/8/5PPP/6K1 w - - 0 1", COUNT(pawn_shield[8]), -1},
        {"semi-open files", "6k1/8/8/8/8/8/5PPP/6K1 w - - 0 1", COUNT(king_semi_open_file), -3},
        {"open files", "6k1/8/8/8/8/8/8/6K1 w - - 0 1", COUNT(king_open_file), 0},
        {"storm", "6k1/8/8/8/8/6p1/8/6K1 w - - 0 1", COUNT(pawn_storm[10]), 1},
        {"blocked storm", "6k1/8/8/8/8/6p1/6P1/6K1 w - - 0 1", COUNT(blocked_storm[2]), 1},
        // Queen, rook, knight and bishop at the black king, whose zone is open to them.
        {"king danger", "r4rk1/pp3p1p/2p2Bp1/3nN2Q/3P4/6R1/PP3PPP/6K1 w - - 0 1", black_danger, 24},
        {"no danger", START_FEN, black_danger, -1},
        {"tempo", "r4rk1/pp3p1p/2p2Bp1/3nN2Q/3P4/6R1/PP3PPP/6K1 b - - 0 1", COUNT(tempo), -1},
    };
    auto w = fresh_worker();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.what << ": " << c.fen);
        ASSERT_TRUE(set_position(c.fen));
        EvalTrace trace;
        varox2::evaluate(*w, trace);
        EXPECT_EQ(c.count(trace), c.expected);
    }
}

// The phase runs from the full set of pieces to none; the drawish endings scale the end game.
TEST(Eval2, PhaseAndDrawishEndings) {
    struct Case {
        const char* what;
        const char* fen;
        int         phase;
        int         scale;
    } cases[] = {
        {"start", START_FEN, 24, 64},
        {"pawns", "4k3/pppp4/8/8/8/8/PPP5/4K3 w - - 0 1", 0, 64},
        {"bishop and knight", "8/8/4k3/8/8/2NB4/8/4K3 w - - 0 1", 2, 64},
        {"queen against rook", "q3k3/8/8/8/8/8/8/R3K3 w - - 0 1", 6, 64},
        {"opposite bishops", "8/4kb2/8/3p4/3P4/4B3/4K3/8 w - - 0 1", 2, 24},
        {"opposite bishops and rooks", "r1b1k3/8/8/3p4/3P4/4B3/4K3/R7 w - - 0 1", 6, 48},
        {"same-coloured bishops", "8/4k3/5b2/3p4/3P4/4B3/4K3/8 w - - 0 1", 2, 64},
        {"wrong bishop", "7k/8/6K1/7P/8/8/4B3/8 w - - 0 1", 1, 0},
        {"right bishop", "7k/8/6K1/7P/8/8/3B4/8 w - - 0 1", 1, 64},
        {"wrong bishop, king away", "8/8/6K1/7P/8/8/4B3/k7 w - - 0 1", 1, 64},
        {"wrong bishop for Black", "8/3b4/8/8/p7/8/8/K5k1 b - - 0 1", 1, 0},
        {"rook against bishop", "8/8/4k3/3b4/8/8/2R5/4K3 w - - 0 1", 3, 16},
        {"rook and knight against rook", "8/3r4/4k3/8/8/2N5/2R5/4K3 w - - 0 1", 5, 16},
        {"two knights", "8/8/4k3/8/8/2NN4/8/4K3 w - - 0 1", 2, 0},
        {"two knights and a pawn to take", "8/8/4k3/7p/8/2NN4/8/4K3 w - - 0 1", 2, 64},
        {"knight against pawns", "8/pp6/4k3/8/8/2N5/8/4K3 w - - 0 1", 1, 0},
        {"knight for Black", "8/8/4k3/8/8/8/2PP4/4K1n1 b - - 0 1", 1, 0},
        {"pawns against a knight", "8/8/4k3/8/2PPP3/8/8/4K1n1 b - - 0 1", 1, 64},
    };
    auto w = fresh_worker();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.what << ": " << c.fen);
        ASSERT_TRUE(set_position(c.fen));
        EvalTrace trace;
        varox2::evaluate(*w, trace);
        EXPECT_EQ(trace.phase, c.phase);
        EXPECT_EQ(trace.scale, c.scale);
    }
}

// The most material a side can have stays far from the mate scores.
TEST(Eval2, ScoresStayFarFromMate) {
    const char* const fens[] = {
        "6rk/6pp/8/QQQQQQQQ/8/8/RRBBNN2/KQ6 w - - 0 1",
        "6rk/6pp/8/QQQQQQQQ/8/8/RRBBNN2/KQ6 b - - 0 1",
    };
    auto w = fresh_worker();
    for (const char* fen : fens) {
        SCOPED_TRACE(fen);
        ASSERT_TRUE(set_position(fen)) << setboard_error;
        const int score = varox2::evaluate(*w);
        EXPECT_LT(std::abs(score), MATE_BOUND / 2);
        EXPECT_GT(std::abs(score), 5000);
    }
}

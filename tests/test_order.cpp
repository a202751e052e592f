// Move ordering: the partial sort, the capture estimate, killers and history.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "front/setup.h"
#include "searcher/order.h"
#include "searcher/tt.h"

// Checks move ordering through tables of cases: the sort on plain score lists, the capture
// estimate on whole positions, and the killer and history updates on a sequence of good moves. The
// first two tests take each case on its own. In the last, killers and history carry over from step
// to step, so its rows depend on their order.
TEST(Order, SortMovesBubblesTheBestFiveToTheFront) {
    const struct {
        std::vector<int> scores; // of the moves named A, B, C ... in generation order
        const char*      order;
    } cases[] = {
        {{}, ""},
        {{3}, "A"},
        // Equal scores never swap, so B stays ahead of D.
        {{5, 9, 1, 9, 7}, "BDEAC"},
        // Five passes at most: the two last moves stay as the passes left them.
        {{1, 2, 3, 4, 5, 6, 7}, "GFEDCAB"},
        // A pass without a swap ends the sort.
        {{9, 8, 1, 2}, "ABDC"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.order);
        ScoredMove list[8];
        const int  n = int(c.scores.size());
        // Moves count from 1, so after the sort a move's number gives its letter back: 1 is A, 2
        // is B.
        for (int i = 0; i < n; ++i)
            list[i] = {Move(i + 1), c.scores[i]};
        // With scores 1 to 7 the five passes bring G, F, E, D and C forward in turn; A and B then
        // stay in generation order, though B scores more.
        sort_moves(list, list + n);
        std::string order;
        for (int i = 0; i < n; ++i)
            order += char('A' + list[i].move - 1);
        EXPECT_EQ(order, c.order);
    }
}

// The gain is the value taken, less the capturing man's value when the target is defended: queen
// takes defended pawn is 100 - 900 = -800. A queen promotion on an undefended square gains 900 -
// 100 = 800. A king is charged nothing, so its capture on d2 stays at 100.
TEST(Order, CaptureGainChargesADefendedTarget) {
    const struct {
        const char* fen;
        Move        move;
        int         gain;
    } cases[] = {
        {"4k3/8/8/3n4/4P3/8/8/4K3 w - - 0 1", encode_move(E4, D5, 0, BLACK | KNIGHT, PAWN, NORMAL),
         300},
        {"4k3/8/2p5/3p4/8/8/8/3QK3 w - - 0 1", encode_move(D1, D5, 0, BLACK | PAWN, QUEEN, NORMAL),
         -800},
        {"4k3/8/2p5/3n4/8/4N3/8/4K3 w - - 0 1",
         encode_move(E3, D5, 0, BLACK | KNIGHT, KNIGHT, NORMAL), 0},
        {"8/P3k3/8/8/8/8/8/4K3 w - - 0 1", encode_move(A7, A8, QUEEN, ESQ, PAWN, PROMOTION), 800},
        // Whatever the new piece, a promoting pawn risks 900.
        {"8/Pk6/8/8/8/8/8/4K3 w - - 0 1", encode_move(A7, A8, KNIGHT, ESQ, PAWN, PROMOTION), -100},
        {"4k3/8/8/8/8/2p5/3p4/4K3 w - - 0 1", encode_move(E1, D2, 0, BLACK | PAWN, KING, NORMAL),
         100},
        // Black to move: white men defend.
        {"4k3/8/8/3q4/4P3/8/8/4K3 b - - 0 1", encode_move(D5, E4, 0, PAWN, BLACK | QUEEN, NORMAL),
         100},
        {"4k3/8/8/3q4/4P3/5P2/8/4K3 b - - 0 1", encode_move(D5, E4, 0, PAWN, BLACK | QUEEN, NORMAL),
         -800},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        ASSERT_TRUE(set_position(c.fen)) << setboard_error;
        EXPECT_EQ(capture_gain(c.move), c.gain);
    }
}

// History grows by depth squared: 9, then 9 + 16 = 25, then 25 + 1 = 26. A new first killer pushes
// the old one to second place; repeating the first changes neither.
TEST(Order, GoodMovesUpdateKillersAndHistory) {
    ASSERT_TRUE(set_position(START_FEN));
    const Move nf3     = encode_move(G1, F3, 0, ESQ, KNIGHT, NORMAL);
    const Move e4      = encode_move(E2, E4, 0, ESQ, PAWN, DOUBLE_PUSH);
    // Has the squares of e4, so a capture counted by mistake would show up as 25 in e4's history.
    const Move capture = encode_move(E2, E4, 0, BLACK | PAWN, PAWN, NORMAL);
    const Move promote = encode_move(E7, E8, QUEEN, ESQ, PAWN, PROMOTION);
    const struct {
        const char*   why;
        Move          move;
        int           depth;
        Move          killer1, killer2;
        std::uint32_t nf3_history, e4_history;
    } steps[] = {
        {"first cutoff", nf3, 3, nf3, 0, 9, 0},
        {"same move again adds depth squared", nf3, 4, nf3, 0, 25, 0},
        {"depth 0 adds nothing but is a killer", e4, 0, e4, nf3, 25, 0},
        {"the second killer moves up", nf3, 1, nf3, e4, 26, 0},
        {"captures change nothing", capture, 5, nf3, e4, 26, 0},
        {"promotions change nothing", promote, 5, nf3, e4, 26, 0},
    };
    tt_clear();
    for (const auto& s : steps) {
        SCOPED_TRACE(s.why);
        remember_good_move(s.move, s.depth, 7);
        EXPECT_EQ(killer[7][0], s.killer1);
        EXPECT_EQ(killer[7][1], s.killer2);
        EXPECT_EQ(history_table[0][move_squares(nf3)], s.nf3_history);
        EXPECT_EQ(history_table[0][move_squares(e4)], s.e4_history);
        EXPECT_EQ(history_table[1][move_squares(nf3)], 0u);
    }
    tt_clear();
}

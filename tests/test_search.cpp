// Move ordering, transposition table, time allocation and the search itself.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "core/position.h"
#include "core/text.h"
#include "front/setup.h"
#include "searcher/limits.h"
#include "movegen/gen.h"
#include "searcher/order.h"
#include "searcher/search.h"
#include "searcher/think.h"
#include "searcher/timer.h"
#include "searcher/tt.h"

namespace {

// Runs a search to at most `depth` iterations with no clock and no output.
Move search_to_depth(int depth) {
    set_fixed_depth_search(depth);
    return think();
}

} // namespace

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
        for (int i = 0; i < n; ++i)
            list[i] = {Move(i + 1), c.scores[i]};
        sort_moves(list, list + n);
        std::string order;
        for (int i = 0; i < n; ++i)
            order += char('A' + list[i].move - 1);
        EXPECT_EQ(order, c.order);
    }
}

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

TEST(Order, GoodMovesUpdateKillersAndHistory) {
    ASSERT_TRUE(set_position(START_FEN));
    const Move nf3     = encode_move(G1, F3, 0, ESQ, KNIGHT, NORMAL);
    const Move e4      = encode_move(E2, E4, 0, ESQ, PAWN, DOUBLE_PUSH);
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

TEST(Timer, BudgetFollowsTheClockSettings) {
    const struct {
        const char* why;
        int         fixed;
        bool        from_st;
        int         per_control, minutes, increment, to_go, clock;
        int         budget;
    } cases[] = {
        {"start-up: fixed 2 s", 2, false, 0, 0, 0, 0, 0, 1900},
        {"st 5", 5, true, 0, 0, 0, 0, 0, 4900},
        {"st 1", 1, true, 0, 0, 0, 0, 0, 900},
        {"st ignores the clock", 5, true, 0, 0, 0, 0, 2000, 4900},
        {"st beyond what milliseconds can count", 99999999, true, 0, 0, 0, 0, 0, INT32_MAX},
        {"level 0 5 3", 0, false, 0, 5, 3, 0, 0, 6000},
        {"level 0 5 3, plenty left", 0, false, 0, 5, 3, 0, 30000, 6000},
        {"level 0 1 0", 0, false, 0, 1, 0, 0, 0, 600},
        {"level 40 5 0, on schedule", 0, false, 40, 5, 0, 40, 30000, 7500},
        {"level 40 5 0, capped", 0, false, 40, 5, 0, 10, 6000, 3000},
        {"level 40 5 0, ahead: half as much again, capped", 0, false, 40, 5, 0, 20, 100000, 50000},
        {"level 40 5 0 before any time", 0, false, 40, 5, 0, 40, 0, 7500},
        // The remaining clock caps every level budget, and the fixed fallback of a level
        // that could not be read.
        {"level 0 1 0, 10 s left", 0, false, 0, 1, 0, 0, 1000, 500},
        {"level 0 5 3, 20 s left", 0, false, 0, 5, 3, 0, 2000, 1000},
        {"level fallback, 20 s left", 2, false, 0, 0, 0, 0, 2000, 1000},
        {"level 40 5 0 without moves to go, 15 s left", 0, false, 40, 5, 0, 0, 1500, 750},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        fixed_move_time    = c.fixed;
        fixed_time_from_st = c.from_st;
        moves_per_control  = c.per_control;
        base_minutes       = c.minutes;
        increment_seconds  = c.increment;
        moves_to_go        = c.to_go;
        engine_clock       = c.clock;
        stop_search        = true;
        allocate_time();
        EXPECT_EQ(time_budget, c.budget);
        EXPECT_FALSE(stop_search);
    }
    restore_default_settings();
}

TEST(TT, SizeIsTheLargestPowerOfTwoWithinTheRequest) {
    const struct {
        int megabytes, in_use;
    } cases[] = {{4, 4}, {5, 4}, {7, 4}, {16, 16}, {31, 16}, {1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.megabytes);
        EXPECT_EQ(tt_init(c.megabytes), c.in_use);
    }
    tt_init(16);
}

// The table is driven here with hand-made keys: the low 32 bits pick the bucket, so keys
// that differ only above them share one.
namespace {

struct TTStep {
    char    op; // 's' store, 'p' probe, 'a' age, 'c' clear
    HashKey key;
    int     depth;
    Move    move;
    bool    found; // for a probe: expected result, with depth and move
};

constexpr HashKey KEY_A = 0x0000000100000040;
constexpr HashKey KEY_B = 0x0000000200000040;
constexpr HashKey KEY_C = 0x0000000300000040;

void run_steps(const std::vector<TTStep>& steps) {
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const TTStep& s = steps[i];
        SCOPED_TRACE("step " + std::to_string(i));
        hash_key = s.key;
        if (s.op == 'a') {
            tt_age();
        } else if (s.op == 'c') {
            tt_clear();
        } else if (s.op == 's') {
            tt_store(s.move, 1, s.depth, BOUND_LOWER, 100);
        } else {
            TTProbe found{};
            ASSERT_EQ(tt_probe(1, found), s.found);
            if (s.found) {
                EXPECT_EQ(found.depth, s.depth);
                EXPECT_EQ(found.move, s.move);
                EXPECT_EQ(found.bound, BOUND_LOWER);
                EXPECT_EQ(found.score, 100);
            }
        }
    }
}

// The steps of `head`, then `times` ageings ('a') or clears ('c'), then those of `tail`.
std::vector<TTStep> with_repeat(std::vector<TTStep> head, char op, int times,
                                const std::vector<TTStep>& tail) {
    head.insert(head.end(), times, TTStep{op, KEY_A, 0, 0, false});
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

} // namespace

TEST(TT, SlotZeroKeepsTheDeepestOrFreshestResult) {
    const struct {
        const char*         why;
        std::vector<TTStep> steps;
    } cases[] = {
        {"a move of 0 keeps the stored move of the same position",
         {{'s', KEY_A, 3, 111, false}, {'s', KEY_A, 4, 0, false}, {'p', KEY_A, 4, 111, true}}},
        {"a shallower store goes to slot 1; a deep enough one displaces slot 0 into it",
         {{'s', KEY_A, 5, 111, false},
          {'s', KEY_B, 4, 222, false},
          {'p', KEY_A, 5, 111, true},
          {'p', KEY_B, 4, 222, true},
          {'s', KEY_C, 5, 333, false},
          {'p', KEY_C, 5, 333, true},
          {'p', KEY_A, 5, 111, true},
          {'p', KEY_B, 0, 0, false}}},
        {"an old slot 0 gives way to any store",
         {{'s', KEY_A, 5, 111, false},
          {'a', KEY_A, 0, 0, false},
          {'s', KEY_B, 0, 222, false},
          {'s', KEY_C, 0, 333, false},
          {'p', KEY_C, 0, 333, true},
          {'p', KEY_B, 0, 222, true},
          {'p', KEY_A, 0, 0, false}}},
        {"a probe makes an aged entry current again",
         {{'s', KEY_A, 5, 111, false},
          {'a', KEY_A, 0, 0, false},
          {'p', KEY_A, 5, 111, true},
          {'s', KEY_B, 0, 222, false},
          {'p', KEY_A, 5, 111, true},
          {'p', KEY_B, 0, 222, true}}},
        {"moving into slot 0 takes the move slot 1 held for the position",
         {{'s', KEY_A, 5, 111, false},
          {'s', KEY_B, 2, 222, false},
          {'s', KEY_B, 6, 0, false},
          {'p', KEY_B, 6, 222, true},
          {'p', KEY_A, 5, 111, true}}},
        {"a move of 0 into slot 1 is stored as 0",
         {{'s', KEY_A, 5, 111, false},
          {'s', KEY_B, 2, 222, false},
          {'s', KEY_B, 3, 0, false},
          {'p', KEY_B, 3, 0, true}}},
    };
    const HashKey saved = hash_key;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        tt_clear();
        run_steps(c.steps);
    }
    // The single built-in bucket serves every position, with the same rules.
    SCOPED_TRACE("static bucket");
    ASSERT_EQ(tt_init(1), 0);
    run_steps({{'s', 0x11, 5, 111, false},
               {'s', 0x22, 4, 222, false},
               {'p', 0x11, 5, 111, true},
               {'p', 0x22, 4, 222, true},
               {'s', 0x33, 6, 333, false},
               {'p', 0x33, 6, 333, true},
               {'p', 0x11, 5, 111, true},
               {'p', 0x22, 0, 0, false}});
    tt_init(16);
    hash_key = saved;
    ASSERT_TRUE(set_position(START_FEN));
}

// Ageing and clearing cost the same whatever the table's size; their rules must hold however
// many searches and new games came before, so every case runs after 0 to 69 of them.
TEST(TT, AgeingAndClearingKeepTheirRulesAfterAnyNumberOfSearches) {
    const struct {
        const char*         why;
        std::vector<TTStep> steps;
    } cases[] = {
        {"an aged slot 0 gives way to any store, and still answers from slot 1",
         {{'s', KEY_A, 5, 111, false},
          {'a', KEY_A, 0, 0, false},
          {'s', KEY_B, 0, 222, false},
          {'p', KEY_A, 5, 111, true},
          {'s', KEY_C, 0, 333, false},
          {'p', KEY_A, 0, 0, false},
          {'p', KEY_B, 0, 222, true},
          {'p', KEY_C, 0, 333, true}}},
        {"a probe makes an aged slot 0 current again",
         {{'s', KEY_A, 5, 111, false},
          {'a', KEY_A, 0, 0, false},
          {'p', KEY_A, 5, 111, true},
          {'s', KEY_B, 0, 222, false},
          {'s', KEY_C, 0, 333, false},
          {'p', KEY_A, 5, 111, true},
          {'p', KEY_C, 0, 333, true},
          {'p', KEY_B, 0, 0, false}}},
        {"a clear makes every probe miss, in both slots",
         {{'s', KEY_A, 5, 111, false},
          {'s', KEY_B, 3, 222, false},
          {'c', KEY_A, 0, 0, false},
          {'p', KEY_A, 0, 0, false},
          {'p', KEY_B, 0, 0, false},
          {'s', KEY_C, 0, 0, false},
          {'p', KEY_C, 0, 0, true},
          {'p', KEY_A, 0, 0, false}}},
        // A stored depth below 0 is written as 0 but compared as it is: it shows whether
        // the emptied slot 0 counts as current (after a clear) or old (after an ageing).
        {"after a clear the empty slot 0 is current",
         {{'s', KEY_A, 5, 111, false},
          {'c', KEY_A, 0, 0, false},
          {'s', KEY_B, -1, 222, false},
          {'s', KEY_C, 0, 333, false},
          {'p', KEY_B, 0, 0, false},
          {'p', KEY_C, 0, 333, true}}},
        {"after a clear and an ageing the empty slot 0 is old",
         {{'s', KEY_A, 5, 111, false},
          {'c', KEY_A, 0, 0, false},
          {'a', KEY_A, 0, 0, false},
          {'s', KEY_B, -1, 222, false},
          {'s', KEY_C, 0, 333, false},
          {'p', KEY_B, 0, 222, true},
          {'p', KEY_C, 0, 333, true}}},
        // However many searches and games follow, an entry neither turns current again
        // nor comes back from a clear.
        {"an entry stays old however many ageings follow",
         with_repeat({{'s', KEY_A, 5, 111, false}}, 'a', 31,
                     {{'s', KEY_B, 0, 222, false},
                      {'s', KEY_C, 0, 333, false},
                      {'p', KEY_A, 0, 0, false},
                      {'p', KEY_B, 0, 222, true}})},
        {"a cleared entry stays gone however many ageings follow",
         with_repeat({{'s', KEY_A, 5, 111, false}, {'c', KEY_A, 0, 0, false}}, 'a', 40,
                     {{'p', KEY_A, 0, 0, false}})},
        {"a cleared entry stays gone however many clears follow",
         with_repeat({{'s', KEY_A, 5, 111, false}}, 'c', 40, {{'p', KEY_A, 0, 0, false}})},
    };
    const HashKey saved = hash_key;
    // The smallest table, and the built-in bucket.
    for (const int megabytes : {4, 1}) {
        SCOPED_TRACE(std::to_string(megabytes) + " MB asked for");
        tt_init(megabytes);
        for (int before = 0; before < 70; ++before) {
            SCOPED_TRACE("after " + std::to_string(before) + " searches");
            for (const auto& c : cases) {
                SCOPED_TRACE(c.why);
                // A new game every seventh time, as a game's searches and its "new" alternate.
                tt_clear();
                for (int i = 0; i < before; ++i)
                    i % 7 == 6 ? tt_clear() : tt_age();
                run_steps(c.steps);
            }
        }
    }
    tt_init(16);
    hash_key = saved;
    ASSERT_TRUE(set_position(START_FEN));
}

TEST(TT, MateScoresCountFromTheNode) {
    const struct {
        int score, store_ply, probe_ply, read;
    } cases[] = {
        {30995, 3, 1, 30997}, {30995, 3, 0, 30998}, {-30995, 3, 1, -30997},
        {30995, 3, 3, 30995}, {500, 3, 1, 500},     {-30000, 5, 1, -30000},
    };
    ASSERT_TRUE(set_position(START_FEN));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.score);
        tt_clear();
        tt_store(0, c.store_ply, 2, BOUND_EXACT, c.score);
        TTProbe found{};
        ASSERT_TRUE(tt_probe(c.probe_ply, found));
        EXPECT_EQ(found.score, c.read);
    }
}

TEST(Search, FindsTheShortestMate) {
    const struct {
        const char* fen;
        const char* move; // "" when several moves mate as fast
        int         score;
    } cases[] = {
        {"k7/8/1K6/8/8/8/8/7R w - - 0 1", "h1h8", MATE - 1},
        {"6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", "d1d8", MATE - 1},
        {"2k5/8/1K6/8/8/8/8/7R w - - 0 1", "", MATE - 3},
        {"k7/8/8/8/8/8/6R1/5R1K w - - 0 1", "", MATE - 3},
        {"8/8/8/8/8/k7/8/K1R4R w - - 0 1", "", MATE - 5},
        // Being mated: the search runs to its depth and reports the longest defence.
        {"7k/8/6K1/8/8/8/8/R7 b - - 0 1", "h8g8", -(MATE - 2)},
        {"6k1/8/6K1/8/8/8/8/7R b - - 0 1", "g8f8", -(MATE - 4)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        ASSERT_TRUE(set_position(c.fen)) << setboard_error;
        const Move best = search_to_depth(7);
        if (*c.move) {
            EXPECT_STREQ(move_to_text(best), c.move);
        }
        EXPECT_EQ(last_score, c.score);
    }
}

TEST(Search, RootKeepsTheBestMoveFirst) {
    const struct {
        const char* fen;
        const char* move;
    } cases[] = {
        // Free material is taken, a hanging queen is saved.
        {"4k3/8/8/3q4/4P3/8/8/4K3 w - - 0 1", "e4d5"},
        {"4k3/8/8/3q4/8/2N5/8/4K3 b - - 0 1", ""},
        {"r1bqkbnr/pppp1ppp/2n5/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 0 1", "h5f7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        ASSERT_TRUE(set_position(c.fen)) << setboard_error;
        const Move best = search_to_depth(4);
        EXPECT_EQ(best, root_moves[0].move);
        EXPECT_EQ(best, pv_table[0][0]);
        if (*c.move)
            EXPECT_STREQ(move_to_text(best), c.move);
        else
            EXPECT_GT(last_score, 300) << move_to_text(best);
    }
}

TEST(Search, NoLegalMoveReturnsAtOnce) {
    ASSERT_TRUE(set_position(START_FEN));
    const int saved = root_move_count;
    root_move_count = 0;
    EXPECT_EQ(search_to_depth(5), 0u);
    root_move_count = saved;
}

TEST(Think, ThinkingLineShowsMatesAsPliesFromTheEnd) {
    const Move e2e4 = encode_move(E2, E4, 0, ESQ, PAWN, DOUBLE_PUSH);
    const Move e7e5 = encode_move(E7, E5, 0, ESQ, BLACK | PAWN, DOUBLE_PUSH);
    const struct {
        int         score, marker, length;
        const char* line;
    } cases[] = {
        {35, 0, 2, "4 35 0 10417 e2e4 e7e5\n"},
        {-12, -1, 0, "4 -12 0 10417 e2e4?\n"},
        {61, 1, 2, "4 61 0 10417 e2e4! e7e5\n"},
        {MATE - 1, 0, 1, "4 32766 0 10417 e2e4\n"},
        {MATE - 3, 0, 2, "4 32764 0 10417 e2e4 e7e5\n"},
        {MATE - 5, 0, 1, "4 32762 0 10417 e2e4\n"},
        {-(MATE - 2), 0, 2, "4 -32765 0 10417 e2e4 e7e5\n"},
        {MATE_BOUND, 0, 1, "4 30000 0 10417 e2e4\n"},
    };
    post_thinking = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        iteration      = 4;
        nodes          = 10417;
        pv_table[0][0] = e2e4;
        pv_table[0][1] = e7e5;
        pv_length[0]   = c.length;
        search_start   = current_tick();
        testing::internal::CaptureStdout();
        print_thinking(c.score, c.marker);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.line);
    }
    post_thinking = false;
    testing::internal::CaptureStdout();
    print_thinking(0, 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    post_thinking = true;
}

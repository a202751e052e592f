// Time allocation: the budget each clock setting gives, and the node limit.
#include <gtest/gtest.h>
#include <optional>
#include "front/setup.h"
#include "seam/limits.h"
#include "searcher/search.h"
#include "searcher/timer.h"
#include "tests/helpers.h"

// Checks how the global limits become a time budget, and that a node limit ends a search at the
// exact count. The first test loads one set of limits after another, calls allocate_time and reads
// the global time_budget; it then follows a ponder search through ponder_hit. The second runs
// whole searches through go_search, which fills the same globals before calling think. As these
// settings outlive a test, both tests put the defaults back at the end.
TEST(Timer, BudgetFollowsTheClockRulesOfEitherProtocol) {
    const struct {
        const char*  why;
        // Each row names just the fields that matter to it; the others keep the defaults of
        // SearchLimits. The engine clock is in centiseconds, while the times under "go" are in
        // milliseconds.
        SearchLimits limits;
        // Expected budget in milliseconds. "st 5" is 5000 less 100, so 4900. "level 0 5 3" is a
        // hundredth of 300000 plus the increment of 3000, so 6000. "level 40 5 0" on schedule is
        // 300000 / 40 = 7500. A twentieth of the remaining clock is the ceiling: with 6000
        // centiseconds and 10 moves to go, 60000 / 10 would be 6000, but 60000 / 20 = 3000 wins.
        // INT32_MAX stands for no time limit, and also for an "st" too long to count.
        int          budget;
    } cases[] = {
        // xboard: "st", "level" and "time" (centiseconds).
        {"start-up: fixed 2 s", {.fixed_move_time = 2}, 1900},
        {"st 5", {.fixed_move_time = 5, .fixed_time_from_st = true}, 4900},
        {"st 1", {.fixed_move_time = 1, .fixed_time_from_st = true}, 900},
        {"st ignores the clock",
         {.fixed_move_time    = 5,
          .fixed_time_from_st = true,
          .engine_clock       = 2000,
          .clock_given        = true},
         4900},
        {"st beyond what milliseconds can count",
         {.fixed_move_time = 99999999, .fixed_time_from_st = true},
         INT32_MAX},
        {"level 0 5 3", {.fixed_move_time = 0, .base_minutes = 5, .increment_seconds = 3}, 6000},
        {"level 0 5 3, plenty left",
         {.fixed_move_time   = 0,
          .base_minutes      = 5,
          .increment_seconds = 3,
          .engine_clock      = 30000,
          .clock_given       = true},
         6000},
        {"level 0 1 0", {.fixed_move_time = 0, .base_minutes = 1}, 600},
        {"level 40 5 0, on schedule",
         {.fixed_move_time   = 0,
          .moves_per_control = 40,
          .base_minutes      = 5,
          .moves_to_go       = 40,
          .engine_clock      = 30000,
          .clock_given       = true},
         7500},
        {"level 40 5 0, capped",
         {.fixed_move_time   = 0,
          .moves_per_control = 40,
          .base_minutes      = 5,
          .moves_to_go       = 10,
          .engine_clock      = 6000,
          .clock_given       = true},
         3000},
        {"level 40 5 0, ahead: half as much again, capped",
         {.fixed_move_time   = 0,
          .moves_per_control = 40,
          .base_minutes      = 5,
          .moves_to_go       = 20,
          .engine_clock      = 100000,
          .clock_given       = true},
         50000},
        {"level 40 5 0 before any time",
         {.fixed_move_time = 0, .moves_per_control = 40, .base_minutes = 5, .moves_to_go = 40},
         7500},
        {"level 0 1 0, 10 s left",
         {.fixed_move_time = 0, .base_minutes = 1, .engine_clock = 1000, .clock_given = true},
         500},
        {"level 0 5 3, 20 s left",
         {.fixed_move_time   = 0,
          .base_minutes      = 5,
          .increment_seconds = 3,
          .engine_clock      = 2000,
          .clock_given       = true},
         1000},
        {"level fallback, 20 s left",
         {.fixed_move_time = 2, .engine_clock = 2000, .clock_given = true},
         1000},
        {"level 40 5 0 without moves to go, 15 s left",
         {.fixed_move_time   = 0,
          .moves_per_control = 40,
          .base_minutes      = 5,
          .engine_clock      = 1500,
          .clock_given       = true},
         750},
        {"level 40 5 0, time 0",
         {.fixed_move_time   = 0,
          .moves_per_control = 40,
          .base_minutes      = 5,
          .moves_to_go       = 10,
          .engine_clock      = 0,
          .clock_given       = true},
         0},
        {"level 40 5 0, time -300",
         {.fixed_move_time   = 0,
          .moves_per_control = 40,
          .base_minutes      = 5,
          .moves_to_go       = 10,
          .engine_clock      = -300,
          .clock_given       = true},
         0},
        {"level 40 5 0, time 0, no moves to go",
         {.fixed_move_time   = 0,
          .moves_per_control = 40,
          .base_minutes      = 5,
          .engine_clock      = 0,
          .clock_given       = true},
         0},
        {"level 0 5 3, time 0",
         {.fixed_move_time   = 0,
          .base_minutes      = 5,
          .increment_seconds = 3,
          .engine_clock      = 0,
          .clock_given       = true},
         0},
        {"level fallback, time -1",
         {.fixed_move_time = 2, .engine_clock = -1, .clock_given = true},
         0},
        {"st ignores even an empty clock",
         {.fixed_move_time = 5, .fixed_time_from_st = true, .engine_clock = 0, .clock_given = true},
         4900},
        // UCI: the clock of the side to move (its increment, moves to go), "movetime", the
        // default when nothing limits the search, and no budget for analysis.
        {"go wtime 60000 winc 1000",
         {.go = {.given = true, .time = 60000, .increment = 1000}},
         1600},
        {"go wtime 60000 movestogo 20",
         {.go = {.given = true, .time = 60000, .moves_to_go = 20}},
         3000},
        {"go wtime 60000 movestogo 2: a twentieth at most",
         {.go = {.given = true, .time = 60000, .moves_to_go = 2}},
         3000},
        {"go wtime 0: the smallest budget", {.go = {.given = true, .time = 0}}, 1},
        {"go movetime 1000", {.go = {.given = true, .movetime = 1000}}, 900},
        {"go movetime 50: half", {.go = {.given = true, .movetime = 50}}, 25},
        {"go wtime 60000 movetime 5000: the smaller",
         {.go = {.given = true, .time = 60000, .movetime = 5000}},
         600},
        {"go without limits", {.go = {.given = true}}, 1900},
        {"go depth 5", {.go = {.given = true, .depth = 5}}, INT32_MAX},
        {"go nodes 1000", {.go = {.given = true, .nodes = 1000}}, INT32_MAX},
        {"go infinite", {.go = {.given = true, .infinite = true}}, INT32_MAX},
        {"go ponder wtime 60000: untimed until ponderhit",
         {.go = {.given = true, .time = 60000, .ponder = true}},
         INT32_MAX},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // The whole struct is replaced, so no field set by an earlier row can leak into this one.
        limits      = c.limits;
        // Raised on purpose: the last check of the loop then proves that allocate_time itself
        // clears the flag, rather than finding it already clear.
        stop_search = true;
        allocate_time();
        EXPECT_EQ(time_budget, c.budget);
        EXPECT_FALSE(stop_search);
    }
    // At "ponderhit" the ponder search gets the budget of its clock.
    limits = {.go = {.given = true, .time = 60000, .ponder = true}};
    // This must come before ponder_hit: it starts the ponder search untimed, as the last row of
    // the table shows. The hit then brings in the clock, a hundredth of 60000, which gives 600.
    allocate_time();
    ponder_hit();
    EXPECT_EQ(time_budget, 600);
    restore_default_settings();
}

// The search of a UCI "go depth D nodes N" (0: none), without thinking lines.
static SearchResult go_search(int depth, std::int64_t node_count) {
    // The reset has to come first, as it would undo the fields set below. Limits left by an
    // earlier call are cleared too, so just the two arguments bound this search. The caller
    // restores the defaults when it is done.
    restore_default_settings();
    limits.post     = false;
    limits.go.given = true;
    limits.go.depth = depth;
    limits.go.nodes = node_count;
    return think();
}

TEST(Timer, NodeLimitStopsTheSearchAtExactlyThatCount) {
    const char* const fen = "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3";
    // The looks at the clock fall on multiples of 1024: limits before, on and after one.
    for (const std::int64_t limit : {1, 2, 100, 1023, 1024, 1025, 1500, 5000, 70000}) {
        SCOPED_TRACE(limit);
        // The position is set up again for each limit, so every search starts from the same root.
        ASSERT_TRUE(set_position(fen));
        // Equality, not just an upper bound: if the count were compared only at the looks at the
        // clock, a limit of 1500 would be noticed at 2048. With depth 0 nothing but the node limit
        // ends these searches.
        EXPECT_EQ(go_search(0, limit).nodes, limit);
    }
    // A limit the search never reaches leaves it as it was, node for node.
    ASSERT_TRUE(set_position(fen));
    // The reference run: depth 6 alone ends it, and its node count sets the limit for the second
    // run.
    const SearchResult full = go_search(6, 0);
    ASSERT_TRUE(set_position(fen));
    // One node more than the full search needs is the smallest limit it cannot reach, so a limit
    // that cut in one node early would still go unnoticed only if the depth had already ended the
    // search.
    const SearchResult limited = go_search(6, full.nodes + 1);
    // The same move and the same count together show that merely having a limit set does not alter
    // the course of the search.
    EXPECT_EQ(limited.best, full.best);
    EXPECT_EQ(limited.nodes, full.nodes);
    // go_search leaves thinking lines off and its depth and node limits in the globals, which
    // later tests would otherwise inherit.
    restore_default_settings();
}

// Time allocation: the budget each clock setting gives, and the node limit.
#include <gtest/gtest.h>
#include <optional>
#include "front/setup.h"
#include "searcher/limits.h"
#include "searcher/search.h"
#include "searcher/timer.h"
#include "tests/helpers.h"

TEST(Timer, BudgetFollowsTheClockSettings) {
    // No "time" command yet: the engine plays by the level alone.
    constexpr std::optional<int> NO_CLOCK;
    const struct {
        const char*        why;
        int                fixed;
        bool               from_st;
        int                per_control, minutes, increment, to_go;
        std::optional<int> clock;
        int                budget;
    } cases[] = {
        {"start-up: fixed 2 s", 2, false, 0, 0, 0, 0, NO_CLOCK, 1900},
        {"st 5", 5, true, 0, 0, 0, 0, NO_CLOCK, 4900},
        {"st 1", 1, true, 0, 0, 0, 0, NO_CLOCK, 900},
        {"st ignores the clock", 5, true, 0, 0, 0, 0, 2000, 4900},
        {"st beyond what milliseconds can count", 99999999, true, 0, 0, 0, 0, NO_CLOCK, INT32_MAX},
        {"level 0 5 3", 0, false, 0, 5, 3, 0, NO_CLOCK, 6000},
        {"level 0 5 3, plenty left", 0, false, 0, 5, 3, 0, 30000, 6000},
        {"level 0 1 0", 0, false, 0, 1, 0, 0, NO_CLOCK, 600},
        {"level 40 5 0, on schedule", 0, false, 40, 5, 0, 40, 30000, 7500},
        {"level 40 5 0, capped", 0, false, 40, 5, 0, 10, 6000, 3000},
        {"level 40 5 0, ahead: half as much again, capped", 0, false, 40, 5, 0, 20, 100000, 50000},
        {"level 40 5 0 before any time", 0, false, 40, 5, 0, 40, NO_CLOCK, 7500},
        // The remaining clock caps every level budget, and the fixed fallback of a level
        // that could not be read.
        {"level 0 1 0, 10 s left", 0, false, 0, 1, 0, 0, 1000, 500},
        {"level 0 5 3, 20 s left", 0, false, 0, 5, 3, 0, 2000, 1000},
        {"level fallback, 20 s left", 2, false, 0, 0, 0, 0, 2000, 1000},
        {"level 40 5 0 without moves to go, 15 s left", 0, false, 40, 5, 0, 0, 1500, 750},
        // A clock at zero or below is a reading too: nothing left, the smallest budget.
        {"level 40 5 0, time 0", 0, false, 40, 5, 0, 10, 0, 0},
        {"level 40 5 0, time -300", 0, false, 40, 5, 0, 10, -300, 0},
        {"level 40 5 0, time 0, no moves to go", 0, false, 40, 5, 0, 0, 0, 0},
        {"level 0 5 3, time 0", 0, false, 0, 5, 3, 0, 0, 0},
        {"level fallback, time -1", 2, false, 0, 0, 0, 0, -1, 0},
        {"st ignores even an empty clock", 5, true, 0, 0, 0, 0, 0, 4900},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        fixed_move_time    = c.fixed;
        fixed_time_from_st = c.from_st;
        moves_per_control  = c.per_control;
        base_minutes       = c.minutes;
        increment_seconds  = c.increment;
        moves_to_go        = c.to_go;
        clock_given        = c.clock.has_value();
        engine_clock       = c.clock.value_or(0);
        stop_search        = true;
        allocate_time();
        EXPECT_EQ(time_budget, c.budget);
        EXPECT_FALSE(stop_search);
    }
    restore_default_settings();
}

TEST(Timer, NodeLimitStopsTheSearchAtExactlyThatCount) {
    const char* const fen = "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3";
    // The looks at the clock fall on multiples of 1024: limits before, on and after one.
    for (const std::int64_t limit : {1, 2, 100, 1023, 1024, 1025, 1500, 5000, 70000}) {
        SCOPED_TRACE(limit);
        ASSERT_TRUE(set_position(fen));
        node_limit = limit;
        search_to_depth(99);
        EXPECT_EQ(nodes, limit);
    }
    // A limit the search never reaches leaves it as it was, node for node.
    ASSERT_TRUE(set_position(fen));
    node_limit              = 0;
    const Move         best = search_to_depth(6);
    const std::int64_t full = nodes;
    ASSERT_TRUE(set_position(fen));
    node_limit = full + 1;
    EXPECT_EQ(search_to_depth(6), best);
    EXPECT_EQ(nodes, full);
    node_limit = 0;
    restore_default_settings();
}

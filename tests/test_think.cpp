// The search driver: a position without moves, and the thinking line's format.
#include <gtest/gtest.h>
#include "front/setup.h"
#include "movegen/gen.h"
#include "searcher/limits.h"
#include "searcher/search.h"
#include "searcher/think.h"
#include "searcher/timer.h"
#include "tests/helpers.h"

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

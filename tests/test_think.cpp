// The search driver: a position without moves.
#include <gtest/gtest.h>
#include "front/setup.h"
#include "movegen/gen.h"
#include "seam/limits.h"
#include "searcher/search.h"
#include "searcher/think.h"
#include "searcher/timer.h"
#include "tests/helpers.h"

namespace {
// Drives the search from the start position, once with an empty root move list and once with
// reporting off and then on. A callback counts the reported lines and keeps the last one, which is
// then compared with the returned result.
int          lines_reported = 0;
SearchReport last_report;
void         count_report(const SearchReport& report) {
            ++lines_reported;
            last_report = report;
}
} // namespace

TEST(Search, NoLegalMoveReturnsAtOnce) {
    ASSERT_TRUE(set_position(START_FEN));
    // The move list itself stays untouched; only its global count is zeroed, so it must be put
    // back for later searches.
    const int saved = root_move_count;
    root_move_count = 0;
    EXPECT_EQ(search_to_depth(5), 0u);
    root_move_count = saved;
}

TEST(Think, ReportsLinesOnlyWithThinkingOnAndEndsOnTheBestLine) {
    ASSERT_TRUE(set_position(START_FEN));
    report_printer = count_report;
    for (const bool post : {false, true}) {
        SCOPED_TRACE(post);
        lines_reported = 0;
        set_fixed_depth_search(5);
        limits.post               = post;
        const SearchResult result = think();
        EXPECT_EQ(lines_reported > 0, post);
        // A last line with a negative bound is not compared.
        if (post && last_report.bound >= 0) {
            EXPECT_EQ(last_report.pv[0], result.best);
            EXPECT_LE(last_report.nodes, result.nodes);
            // A one-move line leaves nothing to ponder on, hence 0.
            EXPECT_EQ(result.ponder, last_report.pv_length > 1 ? last_report.pv[1] : 0);
        }
    }
    report_printer = nullptr;
    restore_default_settings();
}

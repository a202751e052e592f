// Transposition table: sizes, replacement, ageing and clearing however often the tags run
// out, mate scores.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "core/position.h"
#include "core/text.h"
#include "front/game.h"
#include "front/setup.h"
#include "seam/limits.h"
#include "searcher/search.h"
#include "searcher/think.h"
#include "searcher/tt.h"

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

// With `ready`, tt_make_ready follows every ageing and clearing, as the front ends call it
// between searches: it must change nothing that the steps can see.
void run_steps(const std::vector<TTStep>& steps, bool ready = false) {
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const TTStep& s = steps[i];
        SCOPED_TRACE("step " + std::to_string(i));
        hash_key = s.key;
        if (s.op == 'a' || s.op == 'c') {
            s.op == 'a' ? tt_age() : tt_clear();
            if (ready)
                tt_make_ready();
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
// many searches and new games came before, so every case runs after 0 to 69 of them: on a
// table whose tags last, on one whose tags run out as often as the built-in bucket's (every
// 32 searches and clears, when the tags are renumbered by a walk), and on the built-in bucket;
// each also with tt_make_ready after every search and clear, which renumbers them ahead.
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
    const struct {
        int           megabytes; // asked for; 1 gives the built-in bucket
        std::uint64_t tags;      // 0: as many as the table has
        bool          ready;
    } tables[]          = {{4, 0, false}, {4, 32, false}, {1, 0, false},
                           {4, 0, true},  {4, 32, true},  {1, 0, true}};
    const HashKey saved = hash_key;
    for (const auto& t : tables) {
        SCOPED_TRACE(std::to_string(t.megabytes) + " MB asked for, " + std::to_string(t.tags) +
                     " tags" + (t.ready ? ", made ready" : ""));
        tt_init(t.megabytes);
        if (t.tags)
            tt_limit_tags(t.tags);
        for (int before = 0; before < 70; ++before) {
            SCOPED_TRACE("after " + std::to_string(before) + " searches");
            for (const auto& c : cases) {
                SCOPED_TRACE(c.why);
                // A new game every seventh time, as a game's searches and its "new" alternate.
                tt_clear();
                for (int i = 0; i < before; ++i) {
                    i % 7 == 6 ? tt_clear() : tt_age();
                    if (t.ready)
                        tt_make_ready();
                }
                run_steps(c.steps, t.ready);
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

// The searches of a long game, with a new position half-way, count the same nodes and choose
// the same moves whether the tags last, run out every 32 searches and clears (and are
// renumbered by the ageing or clearing that finds them used up), or are renumbered ahead by
// tt_make_ready after each move as the front ends do. The node count is the one the table
// counted before its tags took the index bits of the key.
TEST(TT, ALongGameSearchesAlikeHoweverOftenTheTagsRunOut) {
    const struct {
        std::uint64_t tags; // 0: as many as the table has
        bool          ready;
    } regimes[] = {{0, false}, {32, false}, {32, true}, {4, true}};
    std::string first_moves;
    for (const auto& r : regimes) {
        SCOPED_TRACE(std::to_string(r.tags) + " tags" + (r.ready ? ", made ready" : ""));
        tt_init(4);
        if (r.tags)
            tt_limit_tags(r.tags);
        set_fixed_depth_search(4);
        ASSERT_TRUE(set_position(START_FEN));
        std::int64_t total = 0;
        std::string  moves;
        for (int i = 0; i < 120; ++i) {
            if (i == 60) {
                ASSERT_TRUE(set_position(
                    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"));
            }
            const SearchResult result = think();
            const Move         m      = result.best;
            total += result.nodes;
            ASSERT_NE(m, 0u) << "search " << i;
            moves += std::string(move_to_text(m)) + " ";
            play_game_move(m);
            if (r.ready)
                tt_make_ready();
        }
        EXPECT_EQ(total, 830821);
        if (first_moves.empty())
            first_moves = moves;
        EXPECT_EQ(moves, first_moves);
    }
    tt_init(16);
    restore_default_settings();
    ASSERT_TRUE(set_position(START_FEN));
}

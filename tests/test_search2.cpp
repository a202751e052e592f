// varox 2's engine: mates and tactics found, forced moves, the limits and hooks, the
// principal variation, determinism, and the exchange, check and time helpers.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>
#include "front/setup.h"
#include "seam/report.h"
#include "searcher/timer.h"
#include "searcher2/engine.h"
#include "searcher2/level.h"
#include "searcher2/search.h"
#include "searcher2/see.h"
#include "searcher2/time.h"
#include "core/castling.h"
#include "core/history.h"
#include "tests/helpers.h"

namespace {

// What a search told: its lines, each with its variation, the root moves it said it took up,
// and the polls it made; with stop_after, the poll stops the search.
struct Gathered {
    std::vector<SearchReport>      reports;
    std::vector<std::vector<Move>> lines;
    std::vector<Move>              currmoves;
    int                            polls      = 0;
    int                            stop_after = 0; // polls; 0: never stop
};
Gathered* gathering = nullptr;

bool count_poll() {
    Gathered& g = *gathering;
    ++g.polls;
    return g.stop_after && g.polls >= g.stop_after;
}

void gather(const SearchReport& r) {
    gathering->reports.push_back(r);
    gathering->lines.emplace_back(r.pv, r.pv + r.pv_length);
}

void gather_currmove(int, Move m, int) {
    gathering->currmoves.push_back(m);
}

// A search of the game position under `go`, its lines gathered into `g` when given.
SearchResult think2(GoLimits go, Gathered* g = nullptr) {
    restore_default_settings();
    go.given  = true;
    limits.go = go;
    Gathered ignored;
    gathering            = g ? g : &ignored;
    interface_check      = count_poll;
    report_printer       = gather;
    currmove_printer     = gather_currmove;
    const SearchResult r = varox2::think();
    interface_check      = nullptr;
    report_printer       = nullptr;
    currmove_printer     = nullptr;
    gathering            = nullptr;
    restore_default_settings();
    return r;
}

// A search of `fen` from a fresh engine state.
SearchResult search2(const char* fen, GoLimits go, Gathered* g = nullptr) {
    varox2::init();
    EXPECT_TRUE(set_position(fen)) << fen;
    varox2::new_game();
    return think2(go, g);
}

SearchResult search2(const char* fen, int depth, Gathered* g = nullptr) {
    return search2(fen, GoLimits{.depth = depth}, g);
}

// Whether the moves are legal one after the other from the game position (which they leave
// as it was).
bool line_is_legal(const std::vector<Move>& line) {
    int  ply   = 0;
    bool legal = true;
    for (; ply < int(line.size()); ++ply) {
        ScoredMove        list[MAX_MOVES];
        const ScoredMove* end   = gen_legal(list, ply);
        bool              found = false;
        for (const ScoredMove* s = list; s != end; ++s)
            found = found || s->move == line[ply];
        if (!found) {
            legal = false;
            break;
        }
        make_move(ply, line[ply]);
    }
    while (ply-- > 0)
        unmake_move(ply, line[ply]);
    return legal;
}

const char* const MIDDLE_GAME =
    "r1bq1rk1/pp2bppp/2n1pn2/2pp4/3P4/2PBPN2/PP1N1PPP/R1BQ1RK1 w - - 0 8";

} // namespace

// The depths are those of the hand-written evaluation; the network's mates are below.
TEST(Search2, FindsForcedMates) {
    varox2::set_use_network(0);
    struct Case {
        const char* fen;
        int         depth;
        const char* best;
        int         plies; // to mate
    } cases[] = {
        {"r2qkb1r/pp2nppp/3p4/2pNN1B1/2BnP3/3P4/PPP2PPP/R2bK2R w KQkq - 1 1", 8, "d5f6", 3},
        {"r1b1kb1r/pppp1ppp/5q2/4n3/3KP3/2N3PN/PPP4P/R1BQ1B1R b kq - 0 1", 10, "f8c5", 5},
        // A queen given up on g6 for a mate by the knight or on h7.
        {"2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4BK1 w - - 0 1", 14, "g3g6", 3},
        {"6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", 4, "d1d8", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        const SearchResult r = search2(c.fen, c.depth);
        EXPECT_STREQ(move_to_text(r.best), c.best);
        EXPECT_EQ(r.score, MATE - c.plies);
    }
    varox2::set_use_network(1);
}

// With the network evaluating, the accumulators follow every move, null move and take-back of
// the search: the forced mates are found as with the hand-written terms, and a search ends on
// the game position's own accumulator.
TEST(Search2, NetworkFollowsTheLine) {
    const struct {
        const char* fen;
        int         depth;
        const char* best;
        int         plies;
    } mates[] = {
        {"r2qkb1r/pp2nppp/3p4/2pNN1B1/2BnP3/3P4/PPP2PPP/R2bK2R w KQkq - 1 1", 8, "d5f6", 3},
        {"6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", 4, "d1d8", 1},
    };
    for (const auto& c : mates) {
        SCOPED_TRACE(c.fen);
        const SearchResult r = search2(c.fen, c.depth);
        EXPECT_STREQ(move_to_text(r.best), c.best);
        EXPECT_EQ(r.score, MATE - c.plies);
    }
    Gathered g;
    search2(MIDDLE_GAME, 10, &g);
    for (const std::vector<Move>& line : g.lines)
        EXPECT_TRUE(line_is_legal(line));
}

TEST(Search2, WinsTheTacticalPoint) {
    struct Case {
        const char* fen;
        const char* best;
        int         at_least; // centipawns
    } cases[] = {
        // The rook to g3 pins the queen to the king against the pawn f4.
        {"5rk1/1ppb3p/p1pb4/6q1/3P1p1r/2P1R2P/PP1BQ1P1/5RKN w - - 0 1", "e3g3", 200},
        // The rook takes f7 and the knight forks.
        {"r4q1k/p2bR1rp/2p2Q1N/5p2/5p2/2P5/PP3PPP/R5K1 w - - 0 1", "e7f7", 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        const SearchResult r = search2(c.fen, 10);
        EXPECT_STREQ(move_to_text(r.best), c.best);
        EXPECT_GE(r.score, c.at_least);
    }
}

TEST(Search2, PlaysTheOnlyLegalMove) {
    // In check from the queen, the king's one way out is to take it.
    const SearchResult r = search2("k7/8/8/8/8/8/1q6/K7 w - - 0 1", 6);
    EXPECT_STREQ(move_to_text(r.best), "a1b2");
    EXPECT_EQ(r.ponder, 0u); // bare kings: the game is over after it
    EXPECT_EQ(r.score, 0);
}

// Endings of minor pieces are not drawn while a mate is on the board: a defender's own man can
// wall its king in. Only a lone minor piece, or bishops all on one colour, can never mate.
TEST(Search2, MinorPieceEndingsAreNotDeadWhileAMateIsPossible) {
    struct Case {
        const char* fen;
        const char* best; // nullptr: any move but `avoid`
        const char* avoid;
        int         score; // exact, or (with avoid) at least
    } cases[] = {
        // The knight mates on g6: the black knight takes h7 from its own king.
        {"7k/5K1n/8/4N3/8/8/8/8 w - - 0 1", "e5g6", nullptr, MATE - 1},
        // Black must not walk into that mate with Nh7.
        {"5n1k/5K2/8/4N3/8/8/8/8 b - - 0 1", nullptr, "f8h7", 0},
        // A bishop mates on the long diagonal: the black bishop shuts b8.
        {"kb6/8/1K6/8/8/8/8/3B4 w - - 0 1", "d1f3", nullptr, MATE - 1},
        // Bishops all on light squares: no mate is possible, the position is dead.
        {"k7/8/1K6/8/8/8/8/3B1b2 w - - 0 1", nullptr, "none", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        const SearchResult r = search2(c.fen, 10);
        if (c.best) {
            EXPECT_STREQ(move_to_text(r.best), c.best);
            EXPECT_EQ(r.score, c.score);
        } else {
            EXPECT_STRNE(move_to_text(r.best), c.avoid);
            EXPECT_GE(r.score, c.score);
        }
    }
}

// A node limit lets the first iteration finish, as the clock does: the move played was
// searched. (Frameworks give weak levels a few nodes a move.)
TEST(Search2, NodeLimitLetsTheFirstIterationFinish) {
    const char* const fens[] = {
        "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3",
        MIDDLE_GAME,
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    };
    for (const char* fen : fens) {
        const SearchResult depth_1 = search2(fen, 1);
        for (std::int64_t nodes : {1, 5, 20}) {
            SCOPED_TRACE(testing::Message() << fen << ", nodes " << nodes);
            EXPECT_EQ(search2(fen, GoLimits{.nodes = nodes}).best, depth_1.best);
        }
    }
}

// A forced move under a clock is searched for a few milliseconds: deep enough for a true score
// and a reply to ponder on, which the last line shows.
TEST(Search2, ForcedMoveGetsAFewMilliseconds) {
    Gathered           g;
    const SearchResult r =
        search2("k6r/8/8/8/4b3/8/8/7K w - - 0 1", GoLimits{.time = 60000, .increment = 1000}, &g);
    EXPECT_STREQ(move_to_text(r.best), "h1g1");
    ASSERT_FALSE(g.reports.empty());
    EXPECT_GE(g.reports.back().depth, 4);
    EXPECT_LT(r.score, -500); // a rook and a bishop down
    ASSERT_GE(g.lines.back().size(), 2u);
    EXPECT_EQ(r.ponder, g.lines.back()[1]);
}

// Each completed iteration is reported once, deeper each time, with a legal variation that
// runs to about its depth (a node without a table move is searched a ply shallower); the
// result is the last report's first move and reply.
TEST(Search2, ReportsEveryIterationWithAFullLegalLine) {
    Gathered           g;
    const int          depth = 10;
    const SearchResult r     = search2(MIDDLE_GAME, depth, &g);
    ASSERT_EQ(int(g.reports.size()), depth);
    for (int i = 0; i < depth; ++i) {
        SCOPED_TRACE(i);
        const SearchReport& report = g.reports[i];
        EXPECT_EQ(report.depth, i + 1);
        EXPECT_EQ(report.bound, 0);
        EXPECT_GE(report.seldepth, report.depth);
        EXPECT_GE(int(g.lines[i].size()), report.depth - 2);
        EXPECT_TRUE(line_is_legal(g.lines[i]));
    }
    EXPECT_EQ(r.best, g.lines.back()[0]);
    EXPECT_EQ(r.ponder, g.lines.back()[1]);
    EXPECT_EQ(r.score, g.reports.back().score);
    EXPECT_EQ(r.nodes, g.reports.back().nodes);
}

// A search stopped inside an iteration, after the iteration had found a new best move, still
// ends with a line that starts with the move it plays.
TEST(Search2, LastLineStartsWithTheMovePlayed) {
    const char* fens[] = {MIDDLE_GAME,
                          "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"};
    for (const char* fen : fens) {
        for (int nodes = 5000; nodes <= 200000; nodes += 4999) {
            SCOPED_TRACE(testing::Message() << fen << ", nodes " << nodes);
            const GoLimits     request{.nodes = nodes};
            Gathered           g;
            const SearchResult r = search2(fen, request, &g);
            ASSERT_FALSE(g.lines.empty());
            EXPECT_EQ(g.lines.back()[0], r.best);
        }
    }
}

namespace {

// Whether a line goes on after a position at which the game is drawn: by the fifty-move
// rule, or the third time the position stands (in the game or the line).
bool line_passes_a_draw(const std::vector<Move>& line) {
    std::vector<HashKey> seen;
    for (int i = 0; i < history_count; ++i)
        seen.push_back(game_history[i].key);
    bool passes = false;
    int  ply    = 0;
    for (; ply < int(line.size()); ++ply) {
        const bool drawn = fifty[ply] >= 100 || std::count(seen.begin(), seen.end(), hash_key) >= 2;
        passes           = passes || drawn;
        const HashKey key = hash_key; // a copy: the board is thread-local
        seen.push_back(key);
        make_move(ply, line[ply]);
    }
    while (ply-- > 0)
        unmake_move(ply, line[ply]);
    return passes;
}

} // namespace

// The lines shown end where the game does, though the table holds moves beyond: at the
// fifty-move rule, and at a repetition that the search before the last moves did not see.
TEST(Search2, LinesEndWhereTheGameIsDrawn) {
    auto lines_of_search = [] {
        Gathered g;
        think2(GoLimits{.depth = 12}, &g);
        return g.lines;
    };

    // A rook up, seven plies before the fifty-move rule.
    varox2::init();
    ASSERT_TRUE(set_position("8/8/8/8/8/4k3/8/4K2R w - - 93 80"));
    varox2::new_game();
    for (const std::vector<Move>& line : lines_of_search())
        EXPECT_FALSE(line_passes_a_draw(line)) << line.size();

    // A queen and rook against a queen, and mate on b1 threatened: white holds by checks on h5
    // and e8. Searched on the first round (the table then sees no repetition), then again on
    // the second.
    ASSERT_TRUE(set_position("8/6pk/8/8/8/r7/1q3PPP/3Q2K1 w - - 0 1"));
    varox2::new_game();
    play_moves("d1h5 h7g8 h5e8 g8h7");
    lines_of_search();
    play_moves("e8h5 h7g8 h5e8 g8h7");
    const auto lines = lines_of_search();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(move_text_fields(lines.back()[0]), move_text_fields(parse_move_text("e8h5")));
    for (const std::vector<Move>& line : lines)
        EXPECT_FALSE(line_passes_a_draw(line)) << line.size();
}

TEST(Search2, StopsAtItsLimitsAndAtThePoll) {
    // A node limit stops the search within the iteration, on a legal move.
    const GoLimits     request{.nodes = 20000};
    const SearchResult by_nodes = search2(MIDDLE_GAME, request);
    EXPECT_EQ(by_nodes.nodes, request.nodes);
    EXPECT_TRUE(line_is_legal({by_nodes.best}));

    // With no limit at all the poll ends it, once asked; it is asked every 1024 nodes.
    Gathered g;
    g.stop_after               = 3;
    const SearchResult by_poll = search2(MIDDLE_GAME, GoLimits{.infinite = true}, &g);
    EXPECT_EQ(g.polls, 3);
    EXPECT_LE(by_poll.nodes, 3 * 1024);
    EXPECT_TRUE(line_is_legal({by_poll.best}));
}

// After a new game the same search counts the same nodes, whatever ran before it.
TEST(Search2, NewGameMakesSearchesRepeatExactly) {
    const char* fens[] = {MIDDLE_GAME, "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1"};
    for (const char* fen : fens) {
        SCOPED_TRACE(fen);
        const SearchResult first = search2(fen, 10);
        search2("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 8);
        const SearchResult again = search2(fen, 10);
        EXPECT_EQ(first.nodes, again.nodes);
        EXPECT_EQ(first.best, again.best);
        EXPECT_EQ(first.score, again.score);
    }
}

// A rook up is a win, unless the next quiet move reaches the fifty-move limit.
TEST(Search2, SeesTheFiftyMoveRule) {
    const SearchResult fresh = search2("8/8/8/8/8/4k3/8/4K2R w - - 0 80", 6);
    EXPECT_GE(fresh.score, 400);
    const SearchResult drawn = search2("8/8/8/8/8/4k3/8/4K2R w - - 99 80", 6);
    EXPECT_EQ(drawn.score, 0);
}

TEST(Search2Exchange, SeeCountsTheRecaptures) {
    struct Case {
        const char* fen;
        const char* move;
        int         threshold;
        bool        wins;
    } cases[] = {
        // Pawn takes a knight defended by a pawn: 300 - 100.
        {"4k3/8/2p5/3n4/4P3/8/8/4K3 w - - 0 1", "e4d5", 200, true},
        {"4k3/8/2p5/3n4/4P3/8/8/4K3 w - - 0 1", "e4d5", 201, false},
        // Queen takes a pawn defended by a pawn.
        {"4k3/8/2p5/3p4/8/8/3Q4/4K3 w - - 0 1", "d2d5", 0, false},
        // Rook takes a rook defended by a rook, with a second rook behind the first: the
        // x-ray wins back what the first exchange loses.
        {"3rk3/3r4/8/8/8/8/3R4/3RK3 w - - 0 1", "d2d7", 0, true},
        {"3rk3/3r4/8/8/8/8/3R4/4K3 w - - 0 1", "d2d7", 1, false},
        // The king may not take back on a square the other side still covers.
        {"7k/6pp/8/8/8/8/8/Q5RK w - - 0 1", "g1g7", 100, true},
        // A quiet move onto a square a pawn covers loses the man.
        {"4k3/8/8/2p5/8/8/8/3QK3 w - - 0 1", "d1d4", -899, false},
        // Castling is an exchange of nothing.
        {"4k3/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fen << " " << c.move << " " << c.threshold);
        ASSERT_TRUE(set_position(c.fen));
        const Move m = legal_move(c.move, 0);
        ASSERT_NE(m, 0u);
        EXPECT_EQ(varox2::see_ge(m, c.threshold), c.wins);
    }
}

TEST(Search2Exchange, GivesCheckSeesDirectAndUncoveredChecks) {
    struct Case {
        const char* fen;
        const char* move;
        bool        check;
    } cases[] = {
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "a1a8", true},
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "a1a7", false},
        // The bishop steps off the rook's file.
        {"4k3/8/8/8/4B3/8/8/4RK2 w - - 0 1", "e4d5", true},
        // A knight's check, and a pawn's.
        {"4k3/8/8/5N2/8/8/8/4K3 w - - 0 1", "f5d6", true},
        {"4k3/8/3P4/8/8/8/8/4K3 w - - 0 1", "d6d7", true},
        // Taking en passant opens the rank to the king.
        {"8/8/8/k2pP3/8/8/8/7K w - d6 0 1", "e5d6", false},
        {"8/8/8/k2pP2R/8/8/8/7K w - d6 0 1", "e5d6", true},
        // A promotion that checks as the new piece.
        {"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8q", true},
        {"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fen << " " << c.move);
        ASSERT_TRUE(set_position(c.fen));
        const Move m = legal_move(c.move, 0);
        ASSERT_NE(m, 0u);
        EXPECT_EQ(varox2::gives_check(m), c.check);
    }
}

TEST(Search2Time, LimitsFromTheClock) {
    struct Case {
        GoLimits     request;
        bool         timed;
        std::int64_t soft, hard;
    } cases[] = {
        // 1 s + 10 ms: a 25th of what is left and most of the increment; four times that.
        {{.given = true, .time = 1000, .increment = 10}, true, 45, 180},
        // Sudden death: a 40th of what is left, three times that at most.
        {{.given = true, .time = 1000}, true, 24, 72},
        // One move to the control: up to three quarters of the time left.
        {{.given = true, .time = 1000, .moves_to_go = 1}, true, 720, 720},
        // A fixed time keeps back a small margin.
        {{.given = true, .movetime = 1000}, true, 980, 980},
        {{.given = true, .movetime = 20}, true, 15, 15},
        // No limit at all: two seconds, as the faithful editions.
        {{.given = true}, true, 1980, 1980},
        // Depth, nodes, mate and infinite are not timed; nor is a search without a go.
        {{.given = true, .depth = 8}, false, 0, 0},
        {{.given = true, .mate = 3}, false, 0, 0},
        {{.given = true, .time = 60000, .infinite = true}, false, 0, 0},
        {{.depth = 8}, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.request.time << " " << c.request.movetime);
        const varox2::TimeLimits t = varox2::plan_time(c.request);
        EXPECT_EQ(t.timed, c.timed);
        if (c.timed) {
            EXPECT_EQ(t.soft, c.soft);
            EXPECT_EQ(t.hard, c.hard);
        }
    }
    // Whatever the clock, down to a few milliseconds, the hard limit leaves time for the moves
    // to come: a part of the clock that shrinks with it, so that a low clock is not spent.
    for (std::int64_t time : {0, 1, 2, 3, 5, 10, 20, 30, 41, 100, 120, 500, 1000, 60000, 3600000})
        for (std::int64_t inc : {0, 10, 1000})
            for (int to_go : {0, 1, 2, 5, 40}) {
                SCOPED_TRACE(testing::Message() << time << " " << inc << " " << to_go);
                const varox2::TimeLimits t = varox2::plan_time(
                    {.given = true, .time = time, .increment = inc, .moves_to_go = to_go});
                EXPECT_TRUE(t.timed);
                EXPECT_GE(t.soft, 0);
                EXPECT_LE(t.soft, t.hard);
                EXPECT_LE(t.hard, time * 3 / 4 + inc * 3 / 4);
                if (to_go == 0) {
                    EXPECT_LE(t.hard, time / 4 + inc * 3);
                }
                if (to_go == 0 && inc == 0) {
                    EXPECT_LE(t.hard, time / 10);
                }
            }
}

// In sudden death the clock is shared out so that a long game still has time for every move,
// also when each move costs a little more than the search (the interface's share).
TEST(Search2Time, SuddenDeathLastsALongGame) {
    for (std::int64_t start : {500, 1000, 10000}) {
        SCOPED_TRACE(start);
        double clock = double(start);
        for (int move = 0; move < 150; ++move) {
            const varox2::TimeLimits t =
                varox2::plan_time({.given = true, .time = std::int64_t(clock)});
            // An iteration that started before soft runs on to twice soft, at most to hard;
            // a tenth of a millisecond for the first iteration and the interface.
            clock -= double(std::min(t.hard, 2 * t.soft)) + 0.1;
            ASSERT_GT(clock, 0) << "move " << move;
        }
    }
}

// Several threads search one position together and stop together; the main thread reports.
TEST(Search2Threads, HelpersSearchTheSamePositionAndStopTogether) {
    varox2::init();
    varox2::set_threads(3);
    ASSERT_EQ(varox2::thread_count(), 3);

    // A fixed-depth search (the bench's) is the main thread's alone, node for node.
    auto fixed_depth_nodes = [] {
        EXPECT_TRUE(set_position(MIDDLE_GAME));
        varox2::new_game();
        set_fixed_depth_search(9);
        const std::int64_t nodes = varox2::think().nodes;
        restore_default_settings();
        return nodes;
    };
    const std::int64_t alone = fixed_depth_nodes();
    varox2::set_threads(1);
    EXPECT_EQ(fixed_depth_nodes(), alone);
    varox2::set_threads(3);

    // Timed, limited by nodes, limited by depth: a legal move, lines from one thread only, in
    // order of depth; the node limit counts every thread's nodes.
    const GoLimits limited[] = {{.movetime = 150}, {.nodes = 60000}, {.depth = 10}};
    for (const GoLimits& go : limited) {
        SCOPED_TRACE(testing::Message() << go.movetime << " " << go.nodes << " " << go.depth);
        Gathered           g;
        const SearchResult r = search2(MIDDLE_GAME, go, &g);
        EXPECT_TRUE(line_is_legal({r.best}));
        ASSERT_FALSE(g.reports.empty());
        for (std::size_t i = 1; i < g.reports.size(); ++i)
            EXPECT_GE(g.reports[i].depth, g.reports[i - 1].depth);
        EXPECT_EQ(g.lines.back()[0], r.best);
        if (go.nodes) {
            EXPECT_GE(r.nodes, go.nodes);
            EXPECT_LT(r.nodes, go.nodes + 3 * 20000);
        }
    }

    // The poll stops them all.
    Gathered g;
    g.stop_after         = 5;
    const SearchResult r = search2(MIDDLE_GAME, GoLimits{.infinite = true}, &g);
    EXPECT_EQ(g.polls, 5);
    EXPECT_TRUE(line_is_legal({r.best}));

    // A new game clears the table with every thread: the next search is a fresh one.
    EXPECT_EQ(fixed_depth_nodes(), alone);
    varox2::set_threads(1);
}

// A table the system cannot give is refused, and the one in use kept with its entries.
TEST(Search2Threads, RefusedTableSizeKeepsTheTable) {
    varox2::init();
    ASSERT_EQ(varox2::resize_table(16), 16);
    const std::int64_t fresh = search2(MIDDLE_GAME, 10).nodes;
    EXPECT_EQ(varox2::resize_table(1 << 20), 16); // a terabyte
    EXPECT_LT(think2(GoLimits{.depth = 10}).nodes, fresh / 2);
    // A size the system has replaces the table: the next search is a fresh one.
    EXPECT_EQ(varox2::resize_table(16), 16);
    EXPECT_EQ(think2(GoLimits{.depth = 10}).nodes, fresh);
}

// Each table is an object of its own: a search fills the table its thread points at and no
// other, so that threads with tables of their own (the data generator's) do not meet.
TEST(Search2Table, EachTableKeepsItsOwnEntries) {
    varox2::TranspositionTable first, second;
    ASSERT_EQ(first.resize(4), 4);
    ASSERT_EQ(second.resize(4), 4);
    auto w  = std::make_unique<varox2::Worker>();
    w->main = true;
    varox2::clear_worker(*w);
    auto search = [&](varox2::TranspositionTable& table) {
        w->table = &table;
        varox2::clear_worker(*w);
        EXPECT_TRUE(set_position(MIDDLE_GAME));
        return varox2::run_search(*w, GoLimits{.depth = 9}).nodes;
    };
    const std::int64_t fresh = search(first);
    EXPECT_EQ(search(second), fresh);    // the first table's entries are not seen
    EXPECT_LT(search(first), fresh / 2); // they are there
    // Clearing one forgets its entries only.
    second.clear();
    EXPECT_EQ(search(second), fresh);
    EXPECT_LT(search(first), fresh / 2);
}

// At every strength level a queen offered for nothing is taken and one's own queen is not left
// to be taken for nothing; levels search more and choose less loosely as they rise.
TEST(Search2Levels, EveryLevelKeepsItsQueenAndTakesTheOther) {
    struct Case {
        const char* fen;
        const char* must; // the move, or with queen_moves any move of the queen
        bool        queen_moves;
    } cases[] = {
        // The knight takes the queen on h4.
        {"rnb1kbnr/pppp1ppp/8/4p3/4P2q/5N2/PPPP1PPP/RNBQKB1R w KQkq - 0 1", "f3h4", false},
        // Queen against queen on the open file: take it first.
        {"4k3/8/8/3q4/8/8/8/3QK3 w - - 0 1", "d1d5", false},
        {"3qk3/8/8/8/3Q4/8/8/4K3 b - - 0 1", "d8d4", false},
        // The pawn on e5 attacks the queen: it must go.
        {"rnbqkbnr/ppp2ppp/8/3pp3/3Q4/8/PPP1PPPP/RNB1KBNR w KQkq - 0 1", nullptr, true},
        {"rnb1kbnr/ppp1pppp/8/3q4/3PP3/8/PPP2PPP/RNBQKBNR b KQkq - 0 1", nullptr, true},
    };
    varox2::init();
    varox2::set_limit_strength(1);
    for (int elo : {varox2::LEVEL_MIN_ELO, 1500, 1800, 2100, 2400, varox2::LEVEL_MAX_ELO}) {
        varox2::set_elo(elo);
        // The choice is loosest at the low levels: more draws there.
        const std::uint64_t draws = elo < 1900 ? 8 : elo < 2500 ? 3 : 1;
        for (const Case& c : cases)
            for (std::uint64_t draw = 1; draw <= draws; ++draw) {
                SCOPED_TRACE(testing::Message() << elo << " " << c.fen << " draw " << draw);
                varox2::seed_levels(draw);
                const SearchResult r = search2(c.fen, GoLimits{.time = 60000});
                if (c.queen_moves)
                    EXPECT_EQ(move_moving(r.best) & TYPE, QUEEN) << move_to_text(r.best);
                else
                    EXPECT_STREQ(move_to_text(r.best), c.must);
            }
    }
    varox2::set_limit_strength(0);

    for (int elo = varox2::LEVEL_MIN_ELO; elo < varox2::LEVEL_MAX_ELO; elo += 20) {
        SCOPED_TRACE(elo);
        const varox2::Level level = varox2::level_of(elo), higher = varox2::level_of(elo + 20);
        EXPECT_LE(level.nodes, higher.nodes);
        EXPECT_GE(level.margin, higher.margin);
        EXPECT_LT(level.margin, 300); // less than a minor piece
        EXPECT_GE(level.lines, level.margin > 0 ? 2 : 1);
    }
}

// MultiPV: at every depth the best N root moves, each on a line of its own, numbered 1..N in
// order of score, each a legal variation from a different first move; fewer lines where
// fewer moves are legal or listed; the move played is line 1's.
TEST(Search2, MultiPVShowsTheBestLinesInOrder) {
    struct Case {
        const char* fen;
        int         asked;    // the MultiPV option
        int         expected; // lines at every depth
        int         depth;
        const char* listed[2]; // searchmoves; none: every move
    } cases[] = {
        {MIDDLE_GAME, 3, 3, 10},
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 3, 3, 8},
        {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 3, 3, 12},
        // A mate in one among the lines, black to move.
        {"1r4k1/5ppp/8/8/8/8/5PPP/6K1 b - - 0 1", 3, 3, 6},
        // One legal move (out of the queen's check), and two (the king beside a rook).
        {"k7/8/8/8/8/8/1q6/K7 w - - 0 1", 3, 1, 6},
        {"4k3/8/8/8/8/8/3r4/4K3 w - - 0 1", 3, 2, 6},
        // Above the largest number of lines (set to 256): every one of the 20 moves.
        {START_FEN, 500, 20, 6},
        // Two moves listed: two lines, of those moves.
        {MIDDLE_GAME, 3, 2, 8, {"h2h3", "a2a3"}},
    };
    struct MultiPVBack {
        ~MultiPVBack() { varox2::set_multipv(1); }
    } back;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fen << ", MultiPV " << c.asked);
        varox2::init();
        ASSERT_TRUE(set_position(c.fen));
        varox2::new_game();
        GoLimits          go{.depth = c.depth};
        std::vector<Move> listed;
        for (const char* text : c.listed)
            if (text) {
                listed.push_back(legal_move(text, 0));
                ASSERT_NE(listed.back(), 0u) << text;
                go.search_moves[go.search_move_count++] = listed.back();
            }
        varox2::set_multipv(c.asked);
        Gathered           g;
        const SearchResult r = think2(go, &g);
        varox2::set_multipv(1);

        // The exact lines, by depth (a failed window's line carries a bound and is left out).
        std::vector<std::vector<int>> by_depth(c.depth + 1);
        for (int i = 0; i < int(g.reports.size()); ++i)
            if (g.reports[i].bound == 0)
                by_depth[g.reports[i].depth].push_back(i);
        // Every depth to the last (a mate found ends a search before its depth).
        int last = c.depth;
        while (last > 1 && by_depth[last].empty())
            --last;
        if (r.score < MATE_BOUND) {
            EXPECT_EQ(last, c.depth);
        }
        for (int depth = 1; depth <= last; ++depth) {
            SCOPED_TRACE(testing::Message() << "depth " << depth);
            const std::vector<int>& at = by_depth[depth];
            ASSERT_EQ(int(at.size()), c.expected);
            std::vector<Move> firsts;
            for (int k = 0; k < int(at.size()); ++k) {
                const SearchReport&      report = g.reports[at[k]];
                const std::vector<Move>& line   = g.lines[at[k]];
                EXPECT_EQ(report.line, k + 1);
                EXPECT_GE(report.seldepth, report.depth);
                ASSERT_FALSE(line.empty());
                EXPECT_TRUE(line_is_legal(line));
                if (k > 0) {
                    EXPECT_LE(report.score, g.reports[at[k - 1]].score);
                }
                EXPECT_EQ(std::count(firsts.begin(), firsts.end(), line[0]), 0);
                firsts.push_back(line[0]);
                if (!listed.empty()) {
                    EXPECT_EQ(std::count(listed.begin(), listed.end(), line[0]), 1);
                }
            }
        }
        ASSERT_FALSE(by_depth[last].empty());
        EXPECT_EQ(r.best, g.lines[by_depth[last][0]][0]);
        EXPECT_EQ(r.score, g.reports[by_depth[last][0]].score);
    }
}

// Chess960 positions searched by two threads with either evaluation: the helpers take the
// game's castling squares with its position, and every line shown is legal (the sanitizer
// builds watch the evaluations' reads of kings and rooks off their usual squares).
TEST(Search2Threads, SearchesChess960Positions) {
    const char* const fens[] = {
        "1r2k1r1/pppppppp/8/8/8/8/PPPPPPPP/1R2K1R1 w GBgb - 0 1",
        "6kr/pppppppp/8/8/8/8/PPPPPPPP/R1K4R w HAh - 0 1",
        "qrk1nrbn/p1bppp1p/1pp5/5Pp1/P3P3/2P5/1P1P2PP/QRKBNRBN b FBfb - 0 5",
        "bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w HFhf - 0 1",
    };
    chess960_notation = true;
    varox2::init();
    varox2::set_threads(2);
    for (const bool network : {true, false}) {
        varox2::set_use_network(network);
        for (const char* fen : fens) {
            SCOPED_TRACE(testing::Message() << fen << (network ? " (network)" : ""));
            Gathered           g;
            const SearchResult r = search2(fen, GoLimits{.nodes = 40000}, &g);
            EXPECT_TRUE(line_is_legal({r.best}));
            for (const std::vector<Move>& line : g.lines)
                EXPECT_TRUE(line_is_legal(line));
        }
    }
    varox2::set_use_network(true);
    varox2::set_threads(1);
    chess960_notation = false;
}

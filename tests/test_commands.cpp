// The command table's lookup, the resign rule, the clock the commands set and the thinking
// line.
#include <gtest/gtest.h>
#include <cstdio>
#include <cstring>
#include <string>
#include "core/history.h"
#include "front/commands.h"
#include "front/game.h"
#include "front/setup.h"
#include "searcher/timer.h"

// A known command word is cut from the buffer together with the blanks or line end after it, so
// "ping 7\n" becomes "7\n" and "QUIT\n" becomes empty. An unknown word gives 0 and stays in place,
// because it may be a move; only the blanks before it go, as "  e2e4\n" shows. The word must match
// whole but in either case: "quitx" is no "quit".
TEST(LookupCommand, FindsTheFirstWordAndLeavesTheArgument) {
    const struct {
        const char* line;
        int         number;
        const char* rest;
    } cases[] = {
        {"  Level   40 5 0\n", 13, "40 5 0\n"},
        {"QUIT\n", 1, ""},
        {"quit", 1, ""},
        {"quitx\n", 0, "quitx\n"},
        {"ping 7\n", 27, "7\n"},
        {"setboard  8/8 w\n", 24, "8/8 w\n"},
        {"?\n", 7, ""},
        {"dummy\n", 0, "dummy\n"},
        {"  e2e4\n", 0, "e2e4\n"},
        {"\n", 0, ""},
        {"", 0, ""},
        {"setboardsetboard x\n", 0, "setboardsetboard x\n"},
        {"help\n", 29, ""}, // the tests link the edition that has "help"
        // The interfaces' take-back words come after the table, which "help" lists.
        {"Undo\n", 30, ""},
        {"remove 2\n", 31, "2\n"},
        {"undox\n", 0, "undox\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // The lookup edits its argument in place, so it gets a writable copy. A new case must fit
        // in 64 bytes with its terminator.
        char buffer[64];
        std::strcpy(buffer, c.line);
        EXPECT_EQ(lookup_command(buffer), c.number);
        EXPECT_STREQ(buffer, c.rest);
    }
}

// Both conditions are needed: -601 with a queen less resigns, while -600 with the same material
// does not, nor does -700 with only a rook less. The score is seen from the engine's side, so a
// negative one is bad for black too.
TEST(ResignCheck, GivesUpOnlyWhenScoreAndMaterialAreBothLost) {
    const char* white_down = "4k3/8/8/8/8/8/8/q3K3 w - - 0 1";
    const char* black_down = "Q3k3/8/8/8/8/8/8/4K3 b - - 0 1";
    const struct {
        const char* name;
        const char* fen;
        int         side;
        int         score;
        int         code;
    } cases[] = {
        {"white lost", white_down, WHITE, -601, WHITE_RESIGNS},
        {"score not low enough", white_down, WHITE, -600, 0},
        {"black lost", black_down, BLACK, -601, BLACK_RESIGNS},
        {"the other side is behind", black_down, WHITE, -700, 0},
        {"only a rook behind", "4k3/8/8/8/8/8/8/r3K3 w - - 0 1", WHITE, -700, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(set_position(c.fen));
        engine_side  = c.side;
        engine_score = c.score;
        EXPECT_EQ(resign_check(), c.code);
    }
    set_position(START_FEN);
}

// Runs the lines through the command loop in interface mode (no prompt before the first
// line); returns what it wrote.
static std::string run_lines(const std::string& lines) {
    xboard_mode      = true;
    // The size is passed explicitly so that a NUL byte inside the lines reaches the reader instead
    // of ending the input.
    std::FILE* input = fmemopen(const_cast<char*>(lines.data()), lines.size(), "r");
    EXPECT_NE(input, nullptr);
    // A function that returns a value cannot use ASSERT_NE, so the failure is handled by hand,
    // before the capture of stdout begins.
    if (!input)
        return "";
    testing::internal::CaptureStdout();
    run_commands(input);
    std::fclose(input);
    return testing::internal::GetCapturedStdout();
}

// Five minutes for 40 moves is 300000 / 40 = 7500 ms. "time" counts centiseconds, so "time 30000"
// states the same clock and the same budget. In the last case neither the increment of 3 nor "new"
// brings an empty clock back above 0.
TEST(Commands, TimeAtZeroOrBelowIsAClockWithNothingLeft) {
    const struct {
        const char* lines;
        int         budget;
    } cases[] = {
        {"xboard\nlevel 40 5 0\n", 7500},          {"xboard\nlevel 40 5 0\ntime 30000\n", 7500},
        {"xboard\nlevel 40 5 0\ntime 0\n", 0},     {"xboard\nlevel 40 5 0\ntime -250\n", 0},
        {"xboard\nlevel 0 5 3\ntime 0\nnew\n", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        reset_session();
        run_lines(c.lines);
        allocate_time();
        EXPECT_EQ(time_budget, c.budget);
    }
    // The last case left an empty clock; the default budget shows that the reset replaces it.
    reset_session();
    allocate_time();
    EXPECT_EQ(time_budget, 1900);
}

// The limit leaves room for 510 characters, the line end and a terminator: 5 + 501 + 4 = 510 runs,
// 5 + 502 + 4 = 511 does not. In the third case "ping " and 506 x's make 511 characters, so a
// reader that split there would take " e2e4" as a line of its own.
TEST(Commands, ALineTooLongForTheBufferIsDroppedWhole) {
    const std::string nul(1, '\0');
    const struct {
        const char* why;
        std::string line; // without its line end
        bool        runs;
    } cases[] = {
        {"510 characters fit", "ping " + std::string(501, 'x') + "e2e4", true},
        {"511 do not", "ping " + std::string(502, 'x') + "e2e4", false},
        {"its tail alone would be a move", "ping " + std::string(506, 'x') + " e2e4", false},
        {"a NUL byte does not hide the length", "ping 1" + nul + std::string(600, 'x'), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        reset_session();
        // The second ping proves that reading resumes exactly at the line after the dropped one.
        const std::string output = run_lines("xboard\n" + c.line + "\nping 2\n");
        EXPECT_EQ(output, (c.runs ? "pong " + c.line.substr(5) + "\n\n" : "") + "pong 2\n\n");
        // Force mode would have played the tail's move into the game.
        EXPECT_EQ(history_count, 0);
    }
    reset_session();
}

// Mate scores are printed unconverted: MATE - 1 comes out as 32766. A bound of -1 puts "?" after
// the first move, a bound of 1 puts "!".
TEST(Commands, ThinkingLineShowsMatesAsPliesFromTheEnd) {
    const Move e2e4 = encode_move(E2, E4, 0, ESQ, PAWN, DOUBLE_PUSH);
    const Move e7e5 = encode_move(E7, E5, 0, ESQ, BLACK | PAWN, DOUBLE_PUSH);
    const struct {
        int         score, bound, length;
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
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        SearchReport report{};
        report.depth     = 4;
        report.score     = c.score;
        report.bound     = c.bound;
        report.nodes     = 10417;
        // Both moves are stored whatever the length, so the length alone decides whether e7e5 is
        // shown. With length 0 the first move is still printed, as in "e2e4?".
        report.pv_length = c.length;
        report.pv[0]     = e2e4;
        report.pv[1]     = e7e5;
        testing::internal::CaptureStdout();
        print_thinking(report);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.line);
    }
}

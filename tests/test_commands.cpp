// The command table's lookup, the resign rule and the clock the commands set.
#include <gtest/gtest.h>
#include <cstdio>
#include <cstring>
#include <string>
#include "core/history.h"
#include "front/commands.h"
#include "front/game.h"
#include "front/setup.h"
#include "searcher/think.h"
#include "searcher/timer.h"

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
        char buffer[64];
        std::strcpy(buffer, c.line);
        EXPECT_EQ(lookup_command(buffer), c.number);
        EXPECT_STREQ(buffer, c.rest);
    }
}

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
        engine_side = c.side;
        last_score  = c.score;
        EXPECT_EQ(resign_check(), c.code);
    }
    set_position(START_FEN);
}

// Runs the lines through the command loop in interface mode (no prompt before the first
// line); returns what it wrote.
static std::string run_lines(const std::string& lines) {
    xboard_mode      = true;
    std::FILE* input = fmemopen(const_cast<char*>(lines.data()), lines.size(), "r");
    EXPECT_NE(input, nullptr);
    if (!input)
        return "";
    testing::internal::CaptureStdout();
    run_commands(input);
    std::fclose(input);
    return testing::internal::GetCapturedStdout();
}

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
    reset_session();
    allocate_time();
    EXPECT_EQ(time_budget, 1900);
}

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
        const std::string output = run_lines("xboard\n" + c.line + "\nping 2\n");
        EXPECT_EQ(output, (c.runs ? "pong " + c.line.substr(5) + "\n\n" : "") + "pong 2\n\n");
        // Force mode would have played the tail's move into the game.
        EXPECT_EQ(history_count, 0);
    }
    reset_session();
}

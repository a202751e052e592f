// Command loop, command table, the handlers of the protocol words.
#include "front/commands.h"
#include <cstring>
#include "core/position.h"
#include "core/text.h"
#include "editions/edition.h"
#include "front/game.h"
#include "front/setup.h"
#include "seam/limits.h"
#include "seam/engine.h"

bool xboard_mode = false;
bool force_mode  = false;

namespace {

// Index = command number. "dummy" keeps 0 free to mean "no command"; "help" exists only in
// editions that have it, as the last entry.
const char* const command_table[30] = {
    "dummy",    "quit",    "board",  "new",      "go",     "post",  "nopost", "?",
    "easy",     "hard",    "xboard", "protover", "sd",     "level", "time",   "otim",
    "random",   "unmove",  "force",  "accepted", "result", "white", "black",  "computer",
    "setboard", "analyze", "exit",   "ping",     "st",     "help",
};

enum : int {
    CMD_QUIT     = 1,
    CMD_BOARD    = 2,
    CMD_NEW      = 3,
    CMD_GO       = 4,
    CMD_POST     = 5,
    CMD_NOPOST   = 6,
    CMD_XBOARD   = 10,
    CMD_PROTOVER = 11,
    CMD_SD       = 12,
    CMD_LEVEL    = 13,
    CMD_TIME     = 14,
    CMD_UNMOVE   = 17,
    CMD_FORCE    = 18,
    CMD_RESULT   = 20,
    CMD_SETBOARD = 24,
    CMD_PING     = 27,
    CMD_ST       = 28,
    CMD_HELP     = 29,
    CMD_UNDO     = 30,
    CMD_REMOVE   = 31,
};

// The interfaces' own words for a take-back. They work in every edition but stay out of the
// table, so that "help" keeps listing the engine's commands only.
const char* const interface_words[2] = {"undo", "remove"};

constexpr int LINE_SIZE = 512;
// Longer words cannot be commands; the longest command has 8 letters.
constexpr int WORD_LIMIT = 12;

int command_count() {
    return edition.has_help ? 30 : 29;
}

// Entry 0 is never compared: 0 means that the word is no command.
int command_number(const char* word) {
    for (int k = 1; k < command_count(); ++k)
        if (std::strcmp(word, command_table[k]) == 0)
            return k;
    for (int i = 0; i < 2; ++i)
        if (std::strcmp(word, interface_words[i]) == 0)
            return CMD_UNDO + i;
    return 0;
}

void print_prompt() {
    if (game_state != 0) {
        std::printf("cmd: ");
        return;
    }
    // The engine's opponent sits at the bottom of the diagram.
    print_board(engine_side ^ BLACK);
    if (side_to_move == WHITE)
        std::printf("%d ", fullmove_number);
    else
        std::printf("%d . . . ", fullmove_number);
}

void engine_move() {
    if (game_state != 0)
        return;
    engine_side = side_to_move;
    Move m      = edition.book_move ? edition.book_move() : 0;
    if (m) {
        print_line("0 0 0 0 (Book)");
    } else {
        const SearchResult result = edition.engine->think();
        m                         = result.best;
        engine_score              = result.score;
    }
    if (!m)
        return;
    print_line("move %s", move_to_text(m));
    game_state = play_game_move(m);
    if (game_state == 0)
        game_state = resign_check();
    if (game_state != 0)
        print_result();
    if (limits.moves_per_control > 0 && --limits.moves_to_go <= 0)
        limits.moves_to_go = limits.moves_per_control;
    // The move is out and the opponent's clock runs: the table's slow work is done now.
    edition.engine->make_ready();
}

void set_level(const char* argument) {
    std::sscanf(argument, "%d %d %d", &limits.moves_per_control, &limits.base_minutes,
                &limits.increment_seconds);
    limits.moves_to_go = limits.moves_per_control;
    // A control that cannot be played by the clock falls back to two seconds a move.
    const bool playable =
        limits.moves_per_control >= 0 && limits.increment_seconds >= 0 && limits.base_minutes >= 1;
    limits.fixed_move_time = playable ? 0 : 2;
    // The fallback is no time the user asked for: it must stay within the clock.
    limits.fixed_time_from_st = false;
}

void take_back() {
    if (take_back_move())
        game_state = 0;
    else
        print_line("Not enough history");
}

void print_help() {
    for (int i = 0; i < command_count(); ++i)
        std::printf("%s\n", command_table[i]);
}

// The commands that set what the search is told; false when n is none of them.
bool run_setting(int n, const char* argument) {
    switch (n) {
    case CMD_POST:
        limits.post = true;
        return true;
    case CMD_NOPOST:
        limits.post = false;
        return true;
    case CMD_SD:
        limits.depth = parse_int(argument);
        return true;
    case CMD_LEVEL:
        set_level(argument);
        return true;
    case CMD_TIME:
        limits.engine_clock = parse_int(argument);
        limits.clock_given  = true;
        return true;
    case CMD_ST:
        limits.fixed_move_time    = parse_int(argument);
        limits.fixed_time_from_st = true;
        return true;
    default:
        return false;
    }
}

// Carries out command n with its argument; false for "quit".
bool run_command(int n, char* argument) {
    if (run_setting(n, argument))
        return true;
    switch (n) {
    case CMD_QUIT:
        return false;
    case CMD_BOARD:
        print_board(0);
        break;
    case CMD_NEW:
        set_position(START_FEN);
        force_mode = false;
        edition.engine->make_ready();
        break;
    case CMD_GO:
        force_mode = false;
        engine_move();
        break;
    case CMD_XBOARD:
        xboard_mode = true;
        force_mode  = true;
        break;
    case CMD_PROTOVER:
        if (parse_int(argument) >= 2)
            send_features();
        break;
    case CMD_UNMOVE:
    case CMD_UNDO:
        take_back();
        break;
    // The interface takes back a move of each side, so that its user is to move again.
    case CMD_REMOVE:
        take_back();
        take_back();
        break;
    case CMD_FORCE:
        force_mode = true;
        break;
    case CMD_RESULT:
        game_state = -1;
        break;
    case CMD_SETBOARD:
        if (!set_position(argument))
            print_line("Error (%s): setboard", setboard_error);
        break;
    // The argument still ends with its line end, so an empty line follows the reply. The
    // interface waits for it before it starts a clock: the table is ready first.
    case CMD_PING:
        edition.engine->make_ready();
        print_line("pong %s", argument);
        break;
    case CMD_HELP:
        print_help();
        break;
    default:
        break; // accepted, but without effect
    }
    return true;
}

// A line that is no command: a move of the side to move, or ignored.
void run_move_line(const char* line) {
    if (game_state != 0)
        return;
    const Move m = parse_move_text(line);
    if (!m)
        return;
    game_state = play_game_move(m);
    if (game_state != 0)
        print_result();
    if (!force_mode)
        engine_move();
}

// Reads one line with its line end; false at the end of the input. A line too long for the
// buffer is read to its end and dropped like any other unknown input: its pieces, each run
// as a line of its own, could make a move or a command that nobody sent.
bool read_line(char* line, std::FILE* input) {
    for (;;) {
        // fgets writes its terminator into the last byte only when it fills the buffer.
        line[LINE_SIZE - 1] = 1;
        if (!std::fgets(line, LINE_SIZE, input))
            return false;
        if (line[LINE_SIZE - 1] != 0 || line[LINE_SIZE - 2] == '\n')
            return true;
        int ch;
        do
            ch = std::getc(input);
        while (ch != '\n' && ch != EOF);
    }
}

} // namespace

int command_loop() {
    return run_commands(stdin) ? 0 : 1;
}

bool run_commands(std::FILE* input) {
    char line[LINE_SIZE];
    for (;;) {
        if (!xboard_mode)
            print_prompt();
        // A read error ends the session like the end of input: nothing more can arrive.
        if (!read_line(line, input))
            return false;
        const int n = lookup_command(line);
        if (n == 0)
            run_move_line(line);
        else if (!run_command(n, line))
            return true;
    }
}

int lookup_command(char* line) {
    trim_leading_space(line);
    char word[16];
    int  length = 0;
    for (; line[length] && !is_space(line[length]); ++length) {
        if (length == WORD_LIMIT - 1)
            return 0;
        word[length] = to_lower(line[length]);
    }
    if (length == 0)
        return 0;
    word[length] = 0;
    const int k  = command_number(word);
    if (k == 0)
        return 0;
    std::memmove(line, line + length, std::strlen(line + length) + 1);
    trim_leading_space(line);
    return k;
}

void print_thinking(const SearchReport& report) {
    const long long shown_time =
        edition.time_in_ms ? report.elapsed_ms : (report.elapsed_ms + 5) / 10;
    // Mates print as 32767 minus the plies to mate, the convention interfaces recognise.
    const int         score  = report.score;
    const int         shown  = score > MATE_BOUND    ? score + 1767
                               : score < -MATE_BOUND ? score - 1767
                                                     : score;
    const char* const suffix = report.bound < 0 ? "?" : report.bound > 0 ? "!" : "";

    // Up to 64 moves of at most 6 characters each, and the numbers in front.
    char line[512];
    int  n =
        std::snprintf(line, sizeof line, "%d %d %lld %lld %s%s", report.depth, shown, shown_time,
                      static_cast<long long>(report.nodes), move_to_text(report.pv[0]), suffix);
    for (int i = 1; i < report.pv_length && n < int(sizeof line); ++i)
        n += std::snprintf(line + n, sizeof line - n, " %s", move_to_text(report.pv[i]));
    print_line("%s", line);
}

void send_features() {
    print_line("feature done=0");
    print_line("feature ping=1 setboard=1 time=1 variants=\"normal\"");
    print_line("feature sigint=0 sigterm=0 colors=0 analyze=0");
    print_line("feature myname=\"%s\"", edition.name);
    print_line("feature done=1");
}

int resign_check() {
    if (game_state != 0 || engine_score >= -600)
        return 0;
    if (engine_side == WHITE)
        return piece_count[BLACK] - piece_count[WHITE] > 500 ? WHITE_RESIGNS : 0;
    return piece_count[WHITE] - piece_count[BLACK] > 500 ? BLACK_RESIGNS : 0;
}

void reset_session() {
    xboard_mode = false;
    force_mode  = false;
    restore_default_settings();
    set_position(START_FEN);
}

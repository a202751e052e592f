// The UCI front end: command loop, options, position and go, the input reader shared with the
// search, and the info and bestmove lines.
#include "front/uci.h"
#include <poll.h>
#include <unistd.h>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <vector>
#include "core/attacks.h"
#include "core/history.h"
#include "core/move.h"
#include "core/position.h"
#include "core/text.h"
#include "editions/edition.h"
#include "front/game.h"
#include "front/main.h"
#include "front/setup.h"
#include "movegen/gen.h"
#include "searcher/limits.h"
#include "searcher/engine.h"
#include "searcher/report.h"
#include "searcher/timer.h"

int hash_limit_mb = TABLE_MAX_MB;

namespace {

using Words = std::vector<std::string>;

// What the xboard engine plays with before any clock command: 2 seconds a move, less the
// 100 ms it keeps for the interface.
constexpr int DEFAULT_BUDGET_MS = 1900;
constexpr int NO_LIMIT          = 2147483647;

// ---- Input --------------------------------------------------------------------------------
// One reader for the loop and the search alike, straight on the file descriptor: a stdio
// buffer would hold lines that poll() cannot see.

// The longest line taken. The longest command an interface sends is "position ... moves" of
// a long game, a few kilobytes; a line beyond this is no command, and keeping all of it would
// let one runaway line fill the memory.
constexpr std::size_t LINE_LIMIT = 1 << 20;

int                     input_fd = 0;
std::string             pending;         // bytes read but not yet taken as lines
std::size_t             scanned     = 0; // the front of pending holds no line end
bool                    input_ended = false;
bool                    skipping    = false; // within a line over LINE_LIMIT: read to its end
std::deque<std::string> waiting;             // lines read but not yet carried out, in input order

void report_long_line() {
    print_line("info string a line of more than %zu bytes was dropped; nothing of it was run",
               LINE_LIMIT);
}

// Takes the next line out of the input. With `wait` it blocks until a line comes; without, it
// takes only what has already arrived. False when there is no line (waiting: the input ended).
// A line longer than LINE_LIMIT is read to its end and dropped whole, and the user told.
bool read_line(std::string& line, bool wait) {
    for (;;) {
        const std::size_t end = pending.find('\n', scanned);
        if (end != std::string::npos) {
            const bool too_long = skipping || end > LINE_LIMIT;
            if (!too_long)
                line.assign(pending, 0, end);
            pending.erase(0, end + 1);
            scanned = 0;
            if (!too_long)
                return true;
            skipping = false;
            report_long_line();
            continue;
        }
        if (skipping || pending.size() > LINE_LIMIT) {
            // Nothing of the line will be used: keep none of it while its end is read.
            skipping = true;
            pending.clear();
        }
        scanned = pending.size();
        if (input_ended) {
            if (skipping) {
                skipping = false;
                report_long_line();
            }
            if (pending.empty())
                return false;
            // The last line may lack its line end.
            line.swap(pending);
            pending.clear();
            scanned = 0;
            return true;
        }
        if (!wait) {
            pollfd ready = {input_fd, POLLIN, 0};
            if (poll(&ready, 1, 0) <= 0)
                return false;
        }
        char          chunk[4096];
        const ssize_t n = read(input_fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        // A read error ends the input like its end: nothing more can arrive.
        if (n <= 0)
            input_ended = true;
        else
            pending.append(chunk, std::size_t(n));
    }
}

Words split(const std::string& line) {
    Words words;
    for (std::size_t i = 0; i < line.size();) {
        while (i < line.size() && is_space(line[i]))
            ++i;
        const std::size_t start = i;
        while (i < line.size() && !is_space(line[i]))
            ++i;
        if (i > start)
            words.emplace_back(line, start, i - start);
    }
    return words;
}

// A word of the input as a message quotes it: a long one is cut.
std::string quoted(const std::string& word) {
    constexpr std::size_t LIMIT = 40;
    return word.size() <= LIMIT ? word : word.substr(0, LIMIT) + "...";
}

std::string lower(std::string text) {
    for (char& c : text)
        c = to_lower(c);
    return text;
}

// A whole word of an optional sign and decimal digits; larger numbers saturate.
bool parse_number(const std::string& word, std::int64_t& value) {
    std::size_t i        = 0;
    const bool  negative = !word.empty() && word[0] == '-';
    if (!word.empty() && (word[0] == '-' || word[0] == '+'))
        i = 1;
    if (i == word.size())
        return false;
    std::int64_t v = 0;
    for (; i < word.size(); ++i) {
        if (word[i] < '0' || word[i] > '9')
            return false;
        if (v < 1000000000000000)
            v = v * 10 + (word[i] - '0');
    }
    value = negative ? -v : v;
    return true;
}

int clamp_int(std::int64_t v, std::int64_t low, std::int64_t high) {
    return int(v < low ? low : v > high ? high : v);
}

// ---- Options ------------------------------------------------------------------------------

// Off unless asked for: rating lists and analysis boards expect the engine's own search.
bool own_book = false;
// Only the interface reads it: it decides whether to send "go ponder".
bool ponder_option = false;

void print_options() {
    print_line("option name Hash type spin default %d min %d max %d", TABLE_DEFAULT_MB,
               TABLE_MIN_MB, hash_limit_mb);
    print_line("option name Clear Hash type button");
    print_line("option name OwnBook type check default false");
    print_line("option name Ponder type check default false");
}

bool parse_check(const std::string& name, const std::string& value, bool& setting) {
    const std::string v = lower(value);
    if (v == "true" || v == "false") {
        setting = v == "true";
        return true;
    }
    print_line("info string %s takes true or false, not '%s'", name.c_str(), quoted(value).c_str());
    return false;
}

void set_hash(const std::string& value) {
    std::int64_t mb = 0;
    if (!parse_number(value, mb)) {
        print_line("info string Hash takes a number of megabytes, not '%s'", quoted(value).c_str());
        return;
    }
    // The same clamp as the xboard programs' argument.
    const int request = clamp_int(mb, TABLE_MIN_MB, hash_limit_mb);
    const int got     = edition.engine->set_table_size(request);
    if (got != request)
        print_line("info string Hash %d MB: the table has %d MB", request, got);
}

// setoption name <name, perhaps several words> [value <value>]
void run_setoption(const Words& w) {
    if (w.size() < 3 || w[1] != "name") {
        print_line("info string setoption needs: setoption name <name> [value <value>]");
        return;
    }
    std::string name, value;
    std::size_t i = 2;
    for (; i < w.size() && w[i] != "value"; ++i)
        name += (name.empty() ? "" : " ") + w[i];
    for (++i; i < w.size(); ++i)
        value += (value.empty() ? "" : " ") + w[i];
    // Option names are not case sensitive.
    const std::string key       = lower(name);
    const bool        has_value = !value.empty();
    if (key == "clear hash") {
        // Everything a search leaves for the next goes: the next search is the one a fresh
        // program would make.
        edition.engine->new_game();
    } else if (key != "hash" && key != "ownbook" && key != "ponder") {
        print_line("info string unknown option '%s'", quoted(name).c_str());
    } else if (!has_value) {
        print_line("info string option %s needs a value", quoted(name).c_str());
    } else if (key == "hash") {
        set_hash(value);
    } else if (key == "ownbook") {
        parse_check("OwnBook", value, own_book);
    } else {
        parse_check("Ponder", value, ponder_option);
    }
}

// ---- Position -----------------------------------------------------------------------------

// The last position accepted: its FEN and the moves of its list that were played. A new list
// that continues it only plays the moves that are new, as the xboard engine plays a game, so
// the table and the game record go on from one move to the next.
std::string base_fen = START_FEN;
Words       played;
// False after a refused "position", until a valid one: the interface then believes in a
// position the engine does not have, and no move of another one may answer its "go".
bool position_valid = true;

void refuse_position(const char* why) {
    print_line("info string %s: no position until a valid position command", why);
    position_valid = false;
}

// Plays played[from..] into the game; false (with the reason told) at an illegal move, when
// the moves before it stay played and the rest are dropped.
bool play_list(const Words& moves, std::size_t from) {
    for (std::size_t k = from; k < moves.size(); ++k) {
        const Move m = parse_move_text(moves[k].c_str());
        if (!m) {
            print_line("info string illegal move '%s' (move %zu of the list): the %zu moves before "
                       "it are played",
                       quoted(moves[k]).c_str(), k + 1, k);
            return false;
        }
        play_game_move(m);
        played.push_back(moves[k]);
    }
    return true;
}

// position startpos|fen <FEN> [moves <move>...]
void run_position(const Words& w) {
    std::string fen;
    std::size_t i = 2;
    if (w.size() >= 2 && w[1] == "startpos") {
        fen = START_FEN;
    } else if (w.size() >= 2 && w[1] == "fen") {
        for (; i < w.size() && w[i] != "moves"; ++i)
            fen += (fen.empty() ? "" : " ") + w[i];
        if (fen.empty()) {
            refuse_position("position fen without a FEN");
            return;
        }
    } else {
        refuse_position("position needs startpos or fen");
        return;
    }
    for (; i < w.size() && w[i] != "moves"; ++i)
        print_line("info string position: '%s' ignored", quoted(w[i]).c_str());
    const Words moves(w.begin() + std::ptrdiff_t(i < w.size() ? i + 1 : i), w.end());

    bool continues = fen == base_fen && moves.size() >= played.size();
    for (std::size_t k = 0; continues && k < played.size(); ++k)
        continues = moves[k] == played[k];
    if (!continues) {
        if (!load_position(fen.c_str(), true)) {
            const std::string reason = "bad FEN (" + std::string(setboard_error) + ")";
            // set_position has put up the start position: put back the one there was, so
            // that a later list continuing that game still finds it.
            load_position(base_fen.c_str(), true);
            const Words again = played;
            played.clear();
            play_list(again, 0);
            refuse_position(reason.c_str());
            return;
        }
        base_fen = fen;
        played.clear();
    }
    position_valid = true;
    play_list(moves, played.size());
}

void tell_no_position() {
    print_line("info string no valid position: the last position command was refused");
}

// A debugging aid, as in other UCI engines: the board, the side to move, the legal moves.
void run_display() {
    if (!position_valid) {
        tell_no_position();
        return;
    }
    print_board(0);
    std::string list;
    for (int i = 0; i < root_move_count; ++i)
        list += std::string(" ") + move_to_text(root_moves[i].move);
    std::printf("%s to move; %d legal moves:%s\n", side_to_move == WHITE ? "white" : "black",
                root_move_count, list.c_str());
    std::fflush(stdout);
}

// ---- Search -------------------------------------------------------------------------------

// The running "go".
bool         infinite_go    = false; // owes its bestmove to a "stop"
bool         pondering      = false; // owes its bestmove to a "stop" or a "ponderhit"
bool         stop_requested = false;
int          ponder_budget  = NO_LIMIT; // the budget that starts at "ponderhit"
std::int64_t go_start       = 0;        // the tick of "go", for the info lines
std::int64_t last_info      = 0;        // the tick of the last info line
// The first `examined` waiting lines have been looked at during this search and wait for its
// end. go_waiting: the last of them is a "go", and the lines behind it are that search's.
std::size_t examined   = 0;
bool        go_waiting = false;

// An analysis board shows a search that writes nothing for this long as hung.
constexpr std::int64_t PROGRESS_MS = 1000;

void ponder_hit() {
    // From now on the search is an ordinary timed one, its clock starting here.
    pondering    = false;
    search_start = current_tick();
    time_budget  = ponder_budget;
}

// The command word of a line, as run_line reads it.
std::string command_of(const std::string& line) {
    std::size_t i = 0;
    while (i < line.size() && is_space(line[i]))
        ++i;
    const std::size_t start = i;
    while (i < line.size() && !is_space(line[i]))
        ++i;
    return line.substr(start, i - start);
}

// Takes in what has arrived during a search and looks at each new line once, in input order.
// "isready" is answered at once, "stop" ends the search and "ponderhit" turns it into a timed
// one. "quit" ends the search too, and stays to end the program once the lines ahead of it
// have run. Every other line waits for the end of the search and then runs in its order. A
// waiting "go" stops the looking: what comes behind it ("stop" above all) is meant for the
// search it starts, and is looked at when that search runs.
void take_search_lines() {
    std::string line;
    while (read_line(line, false))
        waiting.push_back(line);
    while (!go_waiting && examined < waiting.size()) {
        const std::string command = command_of(waiting[examined]);
        if (command == "isready") {
            print_line("readyok");
        } else if (command == "stop") {
            stop_requested = true;
        } else if (command == "ponderhit") {
            if (pondering)
                ponder_hit();
        } else {
            stop_requested = stop_requested || command == "quit";
            go_waiting     = command == "go";
            ++examined;
            continue;
        }
        waiting.erase(waiting.begin() + std::ptrdiff_t(examined));
    }
}

// The search has ended on its own, or there was nothing to search: "go infinite" and "go
// ponder" still owe their bestmove to a "stop" (or to a "ponderhit"). The input is read as
// during the search, and the interface looked at: no search calls that look now.
void wait_for_stop() {
    for (;;) {
        take_search_lines();
        if (stop_requested || !(infinite_go || pondering))
            return;
        if (input_ended)
            return; // no "stop" can come any more
        exit_if_interface_gone();
        pollfd ready = {input_fd, POLLIN, 0};
        poll(&ready, 1, int(INTERFACE_LOOK_MS));
    }
}

std::int64_t nodes_per_second(std::int64_t nodes, std::int64_t elapsed) {
    return nodes * 1000 / (elapsed > 0 ? elapsed : 1);
}

// The line without a score: how far the search has come.
void print_progress() {
    last_info                     = current_tick();
    const std::int64_t   elapsed  = last_info - go_start;
    const SearchProgress progress = edition.engine->progress();
    print_line("info depth %d time %lld nodes %lld nps %lld", progress.depth,
               static_cast<long long>(elapsed), static_cast<long long>(progress.nodes),
               static_cast<long long>(nodes_per_second(progress.nodes, elapsed)));
}

// Mates in moves, signed as UCI wants; other scores in centipawns.
int score_text(char* out, std::size_t size, int score) {
    if (score > MATE_BOUND)
        return std::snprintf(out, size, "mate %d", (MATE - score + 1) / 2);
    if (score < -MATE_BOUND)
        return std::snprintf(out, size, "mate -%d", (MATE + score + 1) / 2);
    return std::snprintf(out, size, "cp %d", score);
}

// The search's thinking line in UCI's form; its time counts from the "go".
void print_info(const SearchReport& report) {
    last_info                  = current_tick();
    const std::int64_t elapsed = last_info - go_start;
    const std::int64_t nps     = nodes_per_second(report.nodes, elapsed);
    // At most 64 moves of 6 characters and the numbers in front.
    char line[640];
    int  n = std::snprintf(line, sizeof line, "info depth %d score ", report.depth);
    n += score_text(line + n, sizeof line - n, report.score);
    n += std::snprintf(line + n, sizeof line - n, "%s time %lld nodes %lld nps %lld pv",
                       report.bound < 0   ? " upperbound"
                       : report.bound > 0 ? " lowerbound"
                                          : "",
                       static_cast<long long>(elapsed), static_cast<long long>(report.nodes),
                       static_cast<long long>(nps));
    for (int i = 0; i < report.pv_length && n < int(sizeof line); ++i)
        n += std::snprintf(line + n, sizeof line - n, " %s", move_to_text(report.pv[i]));
    print_line("%s", line);
}

void print_bestmove(Move best, Move reply) {
    char text[6];
    std::snprintf(text, sizeof text, "%s", move_to_text(best));
    if (reply)
        print_line("bestmove %s ponder %s", text, move_to_text(reply));
    else
        print_line("bestmove %s", text);
}

// The budget of a clock: the xboard engine's rules, with the time left standing in for the
// control's base time (UCI gives no other) and the cap of a twentieth of the time left.
int clock_budget(std::int64_t time, std::int64_t increment, std::int64_t moves_to_go) {
    if (time < 0)
        time = 0;
    if (increment < 0)
        increment = 0;
    // A control of moves_to_go moves gets its share; a game in one control gets the
    // increment and a hundredth of the time.
    std::int64_t budget = moves_to_go > 0 ? time / moves_to_go : increment + time / 100;
    if (budget > time / 20)
        budget = time / 20;
    return clamp_int(budget, 1, NO_LIMIT);
}

// A fixed time a move keeps 100 ms for the interface, as "st" does, or half of a shorter one.
int movetime_budget(std::int64_t movetime) {
    if (movetime < 0)
        movetime = 0;
    const std::int64_t margin = movetime / 2 < 100 ? movetime / 2 : 100;
    return clamp_int(movetime - margin, 1, NO_LIMIT);
}

// Keeps only the searchmoves in root_moves; false (and all moves kept) when none is legal.
bool restrict_root_moves(const Words& wanted) {
    Move chosen[256];
    int  count = 0;
    for (const std::string& text : wanted) {
        const Move m = parse_move_text(text.c_str());
        if (m && count < 256)
            chosen[count++] = m;
        else if (!m)
            print_line("info string go: searchmoves '%s' is no legal move; ignored",
                       quoted(text).c_str());
    }
    int kept = 0;
    for (int i = 0; i < root_move_count; ++i) {
        bool listed = false;
        for (int k = 0; k < count; ++k)
            listed = listed || chosen[k] == root_moves[i].move;
        if (listed)
            root_moves[kept++] = root_moves[i];
    }
    if (kept == 0)
        return false;
    root_move_count = kept;
    return true;
}

bool is_go_keyword(const std::string& word) {
    static const char* const keywords[] = {"searchmoves", "ponder", "wtime",     "btime",
                                           "winc",        "binc",   "movestogo", "depth",
                                           "nodes",       "mate",   "movetime",  "infinite"};
    for (const char* k : keywords)
        if (word == k)
            return true;
    return false;
}

void run_go(const Words& w) {
    // 1. The limits. A word that is no number where one belongs is told and left out.
    // A limit that is not given stays below every value a word can give.
    constexpr std::int64_t ABSENT   = INT64_MIN;
    std::int64_t           clock[2] = {ABSENT, ABSENT}, increment[2] = {0, 0};
    std::int64_t           moves_to_go = 0, depth = 0, nodes_wanted = 0, movetime = ABSENT;
    bool                   infinite = false, ponder = false, any_limit = false;
    Words                  search_moves;
    for (std::size_t i = 1; i < w.size(); ++i) {
        const std::string& key    = w[i];
        std::int64_t*      target = nullptr;
        if (key == "infinite") {
            infinite = true;
            continue;
        }
        if (key == "ponder") {
            ponder = true;
            continue;
        }
        if (key == "searchmoves") {
            for (; i + 1 < w.size() && !is_go_keyword(w[i + 1]); ++i)
                search_moves.push_back(w[i + 1]);
            continue;
        }
        if (key == "wtime")
            target = &clock[0];
        else if (key == "btime")
            target = &clock[1];
        else if (key == "winc")
            target = &increment[0];
        else if (key == "binc")
            target = &increment[1];
        else if (key == "movestogo")
            target = &moves_to_go;
        else if (key == "depth")
            target = &depth;
        else if (key == "nodes")
            target = &nodes_wanted;
        else if (key == "movetime")
            target = &movetime;
        else if (key == "mate") {
            print_line("info string go: mate is not supported and is ignored");
            std::int64_t skipped;
            if (i + 1 < w.size() && parse_number(w[i + 1], skipped))
                ++i;
            continue;
        } else {
            print_line("info string go: unknown word '%s' ignored", quoted(key).c_str());
            continue;
        }
        std::int64_t value;
        if (i + 1 >= w.size() || !parse_number(w[i + 1], value)) {
            print_line("info string go: %s needs a number, not '%s'; ignored", key.c_str(),
                       i + 1 < w.size() ? quoted(w[i + 1]).c_str() : "");
            // The word in its place goes too, unless it is the next keyword.
            if (i + 1 < w.size() && !is_go_keyword(w[i + 1]))
                ++i;
            continue;
        }
        *target = value;
        ++i;
        if (target == &nodes_wanted && value < 1)
            nodes_wanted = 1;
        if (target == &depth && value < 1)
            depth = 1; // as "sd": one iteration at the least
    }

    stop_requested = false;
    go_start = last_info = current_tick();
    // The lines read so far came after this "go": none of them has been looked at for it.
    examined    = 0;
    go_waiting  = false;
    infinite_go = infinite;
    pondering   = ponder;

    // 2. Without a position, or in a game that is over, there is no move to give. Analysis
    // still keeps its bestmove for the "stop", as UCI wants.
    if (!position_valid || root_move_count == 0) {
        if (!position_valid)
            tell_no_position();
        else
            print_line("info depth 0 score %s", in_check() ? "mate 0" : "cp 0");
        wait_for_stop();
        infinite_go = pondering = false;
        print_line("bestmove 0000");
        return;
    }

    // 3. The clock of the side to move, a fixed time, or the xboard engine's default.
    const int    us     = side_to_move == WHITE ? 0 : 1;
    std::int64_t budget = NO_LIMIT;
    if (clock[us] != ABSENT) {
        budget    = clock_budget(clock[us], increment[us], moves_to_go);
        any_limit = true;
    }
    if (movetime != ABSENT) {
        const int fixed = movetime_budget(movetime);
        budget          = fixed < budget ? fixed : budget;
        any_limit       = true;
    }
    if (depth > 0 || nodes_wanted > 0)
        any_limit = true;
    // (A ponder search has no limit; this budget starts at its "ponderhit".)
    if (!any_limit && !infinite)
        budget = DEFAULT_BUDGET_MS;

    if (!search_moves.empty() && !restrict_root_moves(search_moves))
        print_line("info string go: no legal move among the searchmoves; searching all");
    const bool restricted = !search_moves.empty();

    // 4. The book answers at once, except for analysis (an infinite or ponder search) and for
    // a chosen list of moves.
    Move best = 0, reply = 0;
    if (own_book && edition.book_move && !infinite && !ponder && search_moves.empty()) {
        best = edition.book_move();
        if (best)
            print_line("info string book move %s", move_to_text(best));
    }

    // 5. The search.
    ponder_budget  = int(budget);
    node_limit     = nodes_wanted;
    post_thinking  = true;
    depth_limit    = depth > 0 ? clamp_int(depth, 1, NO_LIMIT) : DEFAULT_DEPTH_LIMIT;
    move_budget_ms = infinite || ponder ? NO_LIMIT : int(budget);
    if (!best) {
        const SearchResult result = edition.engine->think();
        best                      = result.best;
        reply                     = result.ponder;
        // A search cut short (by "stop", the node limit or the clock) ends with the count it
        // reached, which no thinking line may have shown.
        if (stop_search)
            print_progress();
    }
    wait_for_stop();
    infinite_go = pondering = false;
    node_limit              = 0;
    print_bestmove(best, reply);
    edition.engine->make_ready();
    if (restricted)
        gen_root_moves();
}

// ---- Commands -----------------------------------------------------------------------------

void print_id() {
    // The edition's name-and-version text less the "v" of the version: "varox 1.2".
    std::string       name = edition.name;
    const std::size_t v    = name.find(" v");
    if (v != std::string::npos)
        name.erase(v + 1, 1);
    print_line("id name %s", name.c_str());
    print_line("id author the varox developers");
}

void new_game() {
    set_position(START_FEN);
    base_fen = START_FEN;
    played.clear();
    position_valid = true;
}

// Carries out one command line; false for "quit".
bool run_line(const std::string& line) {
    const Words w = split(line);
    if (w.empty())
        return true;
    const std::string& command = w[0];
    if (command == "uci") {
        print_id();
        print_options();
        print_line("uciok");
    } else if (command == "isready") {
        edition.engine->make_ready();
        print_line("readyok");
    } else if (command == "setoption") {
        run_setoption(w);
    } else if (command == "ucinewgame") {
        new_game();
        edition.engine->make_ready();
    } else if (command == "position") {
        run_position(w);
    } else if (command == "go") {
        run_go(w);
    } else if (command == "quit") {
        return false;
    } else if (command == "d") {
        run_display();
    } else if (command == "stop" || command == "ponderhit" || command == "debug" ||
               command == "register") {
        // Nothing to stop; no debug output and no registration to do.
    } else {
        print_line("info string unknown command '%s'", quoted(command).c_str());
    }
    return true;
}

} // namespace

void uci_start() {
    start_engine(TABLE_DEFAULT_MB);
    set_position(START_FEN);
    interface_check = uci_check_input;
    report_printer  = print_info;
}

void uci_reset() {
    own_book      = false;
    ponder_option = false;
    infinite_go = pondering = stop_requested = false;
    node_limit                               = 0;
    uci_set_input(input_fd);
    new_game();
}

void uci_set_input(int fd) {
    input_fd    = fd;
    input_ended = false;
    pending.clear();
    scanned  = 0;
    skipping = false;
    waiting.clear();
}

bool uci_loop() {
    std::string line;
    for (;;) {
        if (!waiting.empty()) {
            line = waiting.front();
            waiting.pop_front();
        } else if (!read_line(line, true)) {
            return false;
        }
        if (!run_line(line))
            return true;
    }
}

bool uci_check_input() {
    take_search_lines();
    // Once the input has ended no "stop" can come: searches that wait for one end now.
    if (input_ended && (infinite_go || pondering))
        stop_requested = true;
    exit_if_interface_gone();
    if (current_tick() - last_info >= PROGRESS_MS)
        print_progress();
    return stop_requested;
}

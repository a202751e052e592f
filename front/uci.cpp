// The UCI front end: command loop, options, position and go, the look at the input during a
// search, and the info and bestmove lines.
#include "front/uci.h"
#include <poll.h>
#include <unistd.h>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <deque>
#include <string>
#include <vector>
#include "core/attacks.h"
#include "core/castling.h"
#include "core/history.h"
#include "core/move.h"
#include "core/position.h"
#include "core/text.h"
#include "editions/edition.h"
#include "front/bench.h"
#include "front/game.h"
#include "front/main.h"
#include "front/setup.h"
#include "front/uci_go.h"
#include "front/uci_input.h"
#include "movegen/gen.h"
#include "movegen/perft.h"
#include "seam/limits.h"
#include "seam/engine.h"
#include "seam/report.h"
#include "searcher/timer.h"

int hash_limit_mb = INT32_MAX;

namespace {

using Words = std::vector<std::string>;

// ---- Options ------------------------------------------------------------------------------

// Off unless asked for: rating lists and analysis boards expect the engine's own search.
bool own_book = false;
// Only the interface reads it: it decides whether to send "go ponder".
bool ponder_option = false;
// The table's size as the last Hash left it, which the bench gives back after its own.
int table_mb = TABLE_DEFAULT_MB;

// The largest Hash a request may ask for: the engine's, or less where a harness set less.
int hash_max() {
    return std::min(hash_limit_mb, edition.engine->table_max_mb);
}

const char* kind_name(OptionKind kind) {
    switch (kind) {
    case OptionKind::SPIN:
        return "spin";
    case OptionKind::CHECK:
        return "check";
    case OptionKind::BUTTON:
        return "button";
    case OptionKind::STRING:
        return "string";
    }
    return "";
}

// Hash and Clear Hash, the options the engine declares, then the front end's own.
void print_options() {
    print_line("option name Hash type spin default %d min %d max %d", TABLE_DEFAULT_MB,
               TABLE_MIN_MB, hash_max());
    print_line("option name Clear Hash type button");
    for (int i = 0; i < edition.engine->option_count; ++i) {
        const EngineOption& o    = edition.engine->options[i];
        const char*         kind = kind_name(o.kind);
        if (o.kind == OptionKind::SPIN)
            print_line("option name %s type %s default %lld min %lld max %lld", o.name, kind,
                       static_cast<long long>(o.initial), static_cast<long long>(o.min),
                       static_cast<long long>(o.max));
        else if (o.kind == OptionKind::CHECK)
            print_line("option name %s type %s default %s", o.name, kind,
                       o.initial ? "true" : "false");
        else if (o.kind == OptionKind::STRING)
            print_line("option name %s type %s default %s", o.name, kind,
                       *o.initial_text ? o.initial_text : "<empty>");
        else
            print_line("option name %s type %s", o.name, kind);
    }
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
    // The same clamp as the xboard programs' argument. A table of exact sizes is told as the
    // engine's options are; its engine tells a size it refuses, in the one line of the request.
    const bool exact   = edition.engine->exact_table;
    const int  request = clamp_int(mb, TABLE_MIN_MB, hash_max());
    const int  got     = edition.engine->set_table_size(request);
    table_mb           = got;
    if (exact && got == request && request != mb)
        print_line("info string Hash takes %d to %d: set to %d", TABLE_MIN_MB, hash_max(), request);
    else if (!exact && got != request)
        print_line("info string Hash %d MB: the table has %d MB", request, got);
}

// The engine's option named `key` (lower case), or nullptr.
const EngineOption* engine_option(const std::string& key) {
    for (int i = 0; i < edition.engine->option_count; ++i)
        if (lower(edition.engine->options[i].name) == key)
            return &edition.engine->options[i];
    return nullptr;
}

// Sets one of the engine's options from the text of its value.
void set_engine_option(const EngineOption& o, const std::string& value) {
    switch (o.kind) {
    case OptionKind::BUTTON:
        o.set(0);
        return;
    case OptionKind::STRING:
        o.set_text(value.c_str());
        return;
    case OptionKind::CHECK: {
        bool on = false;
        if (parse_check(o.name, value, on))
            o.set(on);
        return;
    }
    case OptionKind::SPIN: {
        std::int64_t number = 0;
        if (!parse_number(value, number)) {
            print_line("info string %s takes a number, not '%s'", o.name, quoted(value).c_str());
            return;
        }
        if (number < o.min || number > o.max) {
            number = number < o.min ? o.min : o.max;
            print_line("info string %s takes %lld to %lld: set to %lld", o.name,
                       static_cast<long long>(o.min), static_cast<long long>(o.max),
                       static_cast<long long>(number));
        }
        o.set(number);
        return;
    }
    }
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
    const std::string         key       = lower(name);
    const bool                has_value = !value.empty();
    const EngineOption* const option    = engine_option(key);
    if (key == "clear hash") {
        // Everything a search leaves for the next goes: the next search is the one a fresh
        // program would make.
        edition.engine->new_game();
    } else if (option &&
               (option->kind == OptionKind::BUTTON || option->kind == OptionKind::STRING)) {
        set_engine_option(*option, value);
    } else if (key != "hash" && key != "ownbook" && key != "ponder" && !option) {
        print_line("info string unknown option '%s'", quoted(name).c_str());
    } else if (!has_value) {
        print_line("info string option %s needs a value", quoted(name).c_str());
    } else if (option) {
        set_engine_option(*option, value);
    } else if (key == "hash") {
        set_hash(value);
    } else if (key == "ownbook") {
        parse_check("OwnBook", value, own_book);
    } else {
        parse_check("Ponder", value, ponder_option);
    }
}

// Every option of the engine at its default.
void set_default_options() {
    for (int i = 0; i < edition.engine->option_count; ++i) {
        const EngineOption& o = edition.engine->options[i];
        if (o.kind == OptionKind::STRING)
            o.set_text(o.initial_text);
        else if (o.kind != OptionKind::BUTTON)
            o.set(o.initial);
    }
}

// ---- Position -----------------------------------------------------------------------------

// The last position accepted: its FEN and the moves of its list that were played. A new list
// that continues it only plays the moves that are new, as the xboard engine plays a game, so
// the table and the game record go on from one move to the next.
std::string base_fen = START_FEN;
Words       played;
// The castling notation base_fen was read in: a FEN read in the other is read again.
bool base_chess960 = false;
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

    bool continues =
        fen == base_fen && base_chess960 == chess960_notation && moves.size() >= played.size();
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
        base_fen      = fen;
        base_chess960 = chess960_notation;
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

// What the engine's evaluation makes of the position: its own table (varox 2's "eval").
void run_eval() {
    if (!position_valid) {
        tell_no_position();
        return;
    }
    edition.engine->show_evaluation();
}

// ---- Search -------------------------------------------------------------------------------

// The running "go".
bool         infinite_go    = false; // owes its bestmove to a "stop"
bool         pondering      = false; // owes its bestmove to a "stop" or a "ponderhit"
bool         stop_requested = false;
std::int64_t go_start       = 0; // the tick of "go", for the info lines
std::int64_t last_info      = 0; // the tick of the last info line
// The first `examined` waiting lines have been looked at during this search and wait for its
// end. go_waiting: the last of them is a "go", and the lines behind it are that search's.
std::size_t examined   = 0;
bool        go_waiting = false;

// An analysis board shows a search that writes nothing for this long as hung.
constexpr std::int64_t PROGRESS_MS = 1000;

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
        waiting_lines.push_back(line);
    while (!go_waiting && examined < waiting_lines.size()) {
        const std::string command = command_of(waiting_lines[examined]);
        if (command == "isready") {
            print_line("readyok");
        } else if (command == "stop") {
            stop_requested = true;
        } else if (command == "ponderhit") {
            if (pondering) {
                // From now on the search is an ordinary timed one, its clock starting here.
                pondering = false;
                edition.engine->ponder_hit();
            }
        } else {
            stop_requested = stop_requested || command == "quit";
            go_waiting     = command == "go";
            ++examined;
            continue;
        }
        waiting_lines.erase(waiting_lines.begin() + std::ptrdiff_t(examined));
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
        if (input_has_ended())
            return; // no "stop" can come any more
        exit_if_interface_gone();
        pollfd ready = {input_descriptor(), POLLIN, 0};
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
    // The endgame tables' hits where the engine counts them.
    const std::string tbhits =
        progress.tbhits >= 0 ? " tbhits " + std::to_string(progress.tbhits) : "";
    print_line("info depth %d time %lld nodes %lld nps %lld%s", progress.depth,
               static_cast<long long>(elapsed), static_cast<long long>(progress.nodes),
               static_cast<long long>(nodes_per_second(progress.nodes, elapsed)), tbhits.c_str());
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
    // At most MAX_LINE moves of 6 characters and the numbers in front.
    char line[6 * MAX_LINE + 256];
    int  n = std::snprintf(line, sizeof line, "info depth %d ", report.depth);
    if (report.seldepth > 0)
        n += std::snprintf(line + n, sizeof line - n, "seldepth %d ", report.seldepth);
    if (report.line > 0)
        n += std::snprintf(line + n, sizeof line - n, "multipv %d ", report.line);
    n += std::snprintf(line + n, sizeof line - n, "score ");
    n += score_text(line + n, sizeof line - n, report.score);
    if (report.wdl[0] >= 0)
        n += std::snprintf(line + n, sizeof line - n, " wdl %d %d %d", report.wdl[0], report.wdl[1],
                           report.wdl[2]);
    n += std::snprintf(line + n, sizeof line - n, "%s time %lld nodes %lld nps %lld",
                       report.bound < 0   ? " upperbound"
                       : report.bound > 0 ? " lowerbound"
                                          : "",
                       static_cast<long long>(elapsed), static_cast<long long>(report.nodes),
                       static_cast<long long>(nps));
    if (report.hashfull >= 0)
        n += std::snprintf(line + n, sizeof line - n, " hashfull %d", report.hashfull);
    if (report.tbhits >= 0)
        n += std::snprintf(line + n, sizeof line - n, " tbhits %lld",
                           static_cast<long long>(report.tbhits));
    n += std::snprintf(line + n, sizeof line - n, " pv");
    for (int i = 0; i < report.pv_length && n < int(sizeof line); ++i)
        n += std::snprintf(line + n, sizeof line - n, " %s", move_to_text(report.pv[i]));
    print_line("%s", line);
}

// The root move the search takes up: an analysis board shows it while a long iteration runs.
void print_currmove(int depth, Move move, int number) {
    last_info = current_tick();
    print_line("info depth %d currmove %s currmovenumber %d", depth, move_to_text(move), number);
}

void print_bestmove(Move best, Move reply) {
    char text[6];
    std::snprintf(text, sizeof text, "%s", move_to_text(best));
    if (reply)
        print_line("bestmove %s ponder %s", text, move_to_text(reply));
    else
        print_line("bestmove %s", text);
}

// The deepest "go perft": the per-ply state holds far more plies.
constexpr std::int64_t MAX_PERFT_DEPTH = MAX_PLY;

// go perft N: each legal move with the leaves of the move tree N - 1 plies below it, in the
// order of generation, then their sum, as other engines write them.
void run_perft(const Words& w) {
    std::int64_t depth = 0;
    if (w.size() != 3 || !parse_number(w[2], depth) || depth < 1 || depth > MAX_PERFT_DEPTH) {
        print_line("info string go perft takes a depth from 1 to %lld",
                   static_cast<long long>(MAX_PERFT_DEPTH));
        return;
    }
    if (!position_valid) {
        tell_no_position();
        return;
    }
    std::vector<ScoredMove> lists(std::size_t(depth) * MAX_MOVES);
    ScoredMove* const       end   = gen_legal(lists.data(), 0);
    std::uint64_t           total = 0;
    for (const ScoredMove* m = lists.data(); m != end; ++m) {
        make_move(0, m->move);
        const std::uint64_t leaves = perft(1, int(depth) - 1, end);
        unmake_move(0, m->move);
        print_line("%s: %llu", move_to_text(m->move), static_cast<unsigned long long>(leaves));
        total += leaves;
    }
    print_line("%s", "");
    print_line("Nodes searched: %llu", static_cast<unsigned long long>(total));
}

void run_go(const Words& w) {
    if (edition.engine->perft && w.size() >= 2 && w[1] == "perft") {
        run_perft(w);
        return;
    }
    // 1. The limits. The clock and increment are those of the side to move.
    const bool listed =
        read_go(w, side_to_move == WHITE ? 0 : 1, limits.go, edition.engine->mate_search);
    limits.post    = true;
    stop_requested = false;
    go_start = last_info = current_tick();
    // The lines read so far came after this "go": none of them has been looked at for it.
    examined    = 0;
    go_waiting  = false;
    infinite_go = limits.go.infinite;
    pondering   = limits.go.ponder;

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

    // 3. The book answers at once, except for analysis (an infinite or ponder search) and for
    // a chosen list of moves.
    Move best = 0, reply = 0;
    if (own_book && edition.book_move && !infinite_go && !pondering && !listed) {
        best = edition.book_move();
        if (best)
            print_line("info string book move %s", move_to_text(best));
    }

    // 4. The search.
    if (!best) {
        const SearchResult result = edition.engine->think();
        best                      = result.best;
        reply                     = result.ponder;
        // A search cut short (by "stop", the node limit or the clock) ends with the count it
        // reached, which no thinking line may have shown.
        if (result.cut_short)
            print_progress();
    }
    wait_for_stop();
    infinite_go = pondering = false;
    print_bestmove(best, reply);
    edition.engine->make_ready();
}

// ---- Bench --------------------------------------------------------------------------------

// bench [DEPTH]
void run_bench(const Words& w) {
    std::int64_t depth = edition.bench_depth;
    if (w.size() > 1 && (!parse_number(w[1], depth) || depth < 1)) {
        print_line("info string bench takes a depth of at least 1, not '%s'", quoted(w[1]).c_str());
        return;
    }
    uci_bench(clamp_int(depth, 1, INT32_MAX));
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
    edition.engine->new_game();
    base_fen      = START_FEN;
    base_chess960 = chess960_notation;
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
    } else if (command == "bench") {
        run_bench(w);
    } else if (command == "eval" && edition.engine->show_evaluation) {
        run_eval();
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
    interface_check  = uci_check_input;
    report_printer   = print_info;
    currmove_printer = print_currmove;
}

void uci_reset() {
    own_book      = false;
    ponder_option = false;
    set_default_options();
    infinite_go = pondering = stop_requested = false;
    restore_default_settings();
    uci_set_input(input_descriptor());
    new_game();
}

std::int64_t uci_bench(int depth) {
    // The searches of the program's bench are those of a fresh program with the default
    // settings, whatever the interface set: its table of the default size, cleared before each
    // position, the engine's options at their defaults, no thinking lines.
    if (table_mb != TABLE_DEFAULT_MB)
        edition.engine->set_table_size(TABLE_DEFAULT_MB);
    if (edition.engine->use_default_options)
        edition.engine->use_default_options(true);
    edition.engine->make_ready();
    set_fixed_depth_search(depth);
    // The lines that come meanwhile wait for the end: the bench is not a search the interface
    // can stop. Only an interface that has gone ends it (a test harness's own check stays).
    bool (*const check)() = interface_check;
    if (check == uci_check_input)
        interface_check = exit_if_interface_gone;
    const std::int64_t start = current_tick();
    const BenchRun     run   = {search_bench_positions(),
                                std::max<std::int64_t>(current_tick() - start, 1)};
    interface_check          = check;
    if (run.nodes >= 0)
        std::printf("%lld nodes %lld nps\n", static_cast<long long>(run.nodes),
                    static_cast<long long>(run.nodes_per_second()));
    std::fflush(stdout);

    // Then the state of a fresh program after "ucinewgame", with the interface's settings.
    if (table_mb != TABLE_DEFAULT_MB)
        edition.engine->set_table_size(table_mb);
    if (edition.engine->use_default_options)
        edition.engine->use_default_options(false);
    restore_default_settings();
    new_game();
    edition.engine->make_ready();
    return run.nodes;
}

void uci_set_input(int fd) {
    set_input(fd);
}

bool uci_loop() {
    std::string line;
    for (;;) {
        if (!waiting_lines.empty()) {
            line = waiting_lines.front();
            waiting_lines.pop_front();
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
    if (input_has_ended() && (infinite_go || pondering))
        stop_requested = true;
    exit_if_interface_gone();
    if (current_tick() - last_info >= PROGRESS_MS)
        print_progress();
    return stop_requested;
}

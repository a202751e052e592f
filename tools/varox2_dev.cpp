// varox2-dev: a minimal UCI loop around varox 2's engine, for trying its strength before it
// has a front end of its own. "varox2-dev bench [depth]" runs the bench.
#include <poll.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include "core/attacks.h"
#include "core/position.h"
#include "core/text.h"
#include "front/game.h"
#include "front/main.h"
#include "front/setup.h"
#include "movegen/gen.h"
#include "searcher2/engine.h"
#include "tools/bench2.h"

namespace {

using Words = std::vector<std::string>;

std::string pending; // bytes read from standard input, not yet taken as lines
bool        input_ended = false;
bool        quit_asked  = false;

// The next line of input; with `wait` blocks for it. False when there is none (yet).
bool read_line(std::string& line, bool wait) {
    for (;;) {
        const std::size_t end = pending.find('\n');
        if (end != std::string::npos) {
            line.assign(pending, 0, end);
            pending.erase(0, end + 1);
            return true;
        }
        if (input_ended) {
            if (pending.empty())
                return false;
            line.swap(pending);
            pending.clear();
            return true;
        }
        if (!wait) {
            pollfd ready = {0, POLLIN, 0};
            if (poll(&ready, 1, 0) <= 0)
                return false;
        }
        char          chunk[4096];
        const ssize_t n = read(0, chunk, sizeof chunk);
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

// Lines that arrive during a search: stop, quit, ponderhit and isready are answered at once;
// the first other line stays for the loop.
std::vector<std::string> held;
bool                     poll_input(void*) {
                        std::string line;
                        bool        stop = false;
                        while (held.empty() && read_line(line, false)) {
                            const Words w = split(line);
                            if (w.empty())
            continue;
        if (w[0] == "stop") {
                                stop = true;
        } else if (w[0] == "quit") {
                                stop = quit_asked = true;
        } else if (w[0] == "isready") {
                                print_line("readyok");
        } else if (w[0] == "ponderhit") {
                                varox2::ponder_hit();
        } else {
                                held.push_back(line);
        }
    }
                        return stop;
}

void report(const varox2::Report& r, void*) {
    char score[32];
    if (r.score > MATE_BOUND)
        std::snprintf(score, sizeof score, "mate %d", (MATE - r.score + 1) / 2);
    else if (r.score < -MATE_BOUND)
        std::snprintf(score, sizeof score, "mate -%d", (MATE + r.score + 1) / 2);
    else
        std::snprintf(score, sizeof score, "cp %d", r.score);
    std::string pv;
    for (int i = 0; i < r.pv_length; ++i)
        pv += std::string(" ") + move_to_text(r.pv[i]);
    const long long nps = r.nodes * 1000 / (r.ms > 0 ? r.ms : 1);
    print_line("info depth %d seldepth %d score %s%s nodes %lld nps %lld hashfull %d time %lld "
               "pv%s",
               r.depth, r.seldepth, score,
               r.bound == varox2::SCORE_LOWER   ? " lowerbound"
               : r.bound == varox2::SCORE_UPPER ? " upperbound"
                                                : "",
               static_cast<long long>(r.nodes), nps, r.hashfull, static_cast<long long>(r.ms),
               pv.c_str());
}

void run_position(const Words& w) {
    std::size_t i = 2;
    std::string fen;
    if (w.size() >= 2 && w[1] == "fen") {
        for (; i < w.size() && w[i] != "moves"; ++i)
            fen += (fen.empty() ? "" : " ") + w[i];
    } else {
        fen = START_FEN;
    }
    set_position(fen.c_str());
    while (i < w.size() && w[i] != "moves")
        ++i;
    for (++i; i < w.size(); ++i) {
        const Move m = parse_move_text(w[i].c_str());
        if (!m) {
            print_line("info string illegal move %s", w[i].c_str());
            return;
        }
        play_game_move(m);
    }
}

void run_go(const Words& w) {
    varox2::Limits limits;
    const bool     white = side_to_move == WHITE;
    for (std::size_t i = 1; i < w.size(); ++i) {
        const std::string& k     = w[i];
        const long long    value = i + 1 < w.size() ? std::atoll(w[i + 1].c_str()) : 0;
        if (k == "infinite") {
            limits.infinite = true;
        } else if (k == "ponder") {
            limits.ponder = true;
        } else if ((k == "wtime" && white) || (k == "btime" && !white)) {
            limits.time = value, ++i;
        } else if ((k == "winc" && white) || (k == "binc" && !white)) {
            limits.increment = value, ++i;
        } else if (k == "movestogo") {
            limits.moves_to_go = int(value), ++i;
        } else if (k == "movetime") {
            limits.movetime = value, ++i;
        } else if (k == "depth") {
            limits.depth = int(value), ++i;
        } else if (k == "nodes") {
            limits.nodes = value, ++i;
        } else if (k == "wtime" || k == "btime" || k == "winc" || k == "binc") {
            ++i;
        }
    }
    if (root_move_count == 0) {
        print_line("bestmove 0000");
        return;
    }
    varox2::Hooks hooks;
    hooks.poll                  = poll_input;
    hooks.report                = report;
    const varox2::Result result = varox2::think(limits, hooks);
    char                 best[6];
    std::snprintf(best, sizeof best, "%s", move_to_text(result.best));
    if (result.ponder)
        print_line("bestmove %s ponder %s", best, move_to_text(result.ponder));
    else
        print_line("bestmove %s", best);
}

bool run_line(const std::string& line) {
    const Words w = split(line);
    if (w.empty())
        return true;
    if (w[0] == "uci") {
        print_line("id name varox 2.0 dev");
        print_line("id author the varox developers");
        print_line("option name Hash type spin default 16 min 1 max 65536");
        print_line("uciok");
    } else if (w[0] == "isready") {
        print_line("readyok");
    } else if (w[0] == "ucinewgame") {
        varox2::new_game();
    } else if (w[0] == "setoption" && w.size() >= 5 && w[2] == "Hash" && w[3] == "value") {
        varox2::resize_table(std::atoi(w[4].c_str()));
    } else if (w[0] == "position") {
        run_position(w);
    } else if (w[0] == "go") {
        run_go(w);
    } else if (w[0] == "quit") {
        return false;
    }
    return !quit_asked;
}

} // namespace

int main(int argc, char** argv) {
    // The faithful engine's table is not searched here; set_position only clears it.
    start_engine(4);
    varox2::init();
    if (argc > 1 && std::strcmp(argv[1], "bench") == 0) {
        const int       depth = argc > 2 ? std::atoi(argv[2]) : BENCH2_DEPTH;
        const Bench2Run run   = run_bench2(depth, true);
        std::printf("Total nodes: %lld\n", static_cast<long long>(run.nodes));
        std::printf("Time (ms): %lld\n", static_cast<long long>(run.ms));
        std::printf("Nodes/second: %lld\n", static_cast<long long>(run.nodes * 1000 / run.ms));
        return 0;
    }
    set_position(START_FEN);
    std::string line;
    for (;;) {
        if (!held.empty()) {
            line = held.front();
            held.erase(held.begin());
        } else if (!read_line(line, true)) {
            return 0;
        }
        if (!run_line(line))
            return 0;
    }
}

// varox 2's data generator: each thread plays games against itself on a board of its own,
// from a few random plies, with a node budget a move, and adds every finished game's
// positions to the output file as lines "FEN | score | result" (the score in centipawns and
// the result 1.0, 0.5 or 0.0, both from White's view).
#include "datagen/datagen.h"
#include <atomic>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>
#include "core/attacks.h"
#include "core/history.h"
#include "core/move.h"
#include "core/position.h"
#include "datagen/records.h"
#include "front/main.h"
#include "front/setup.h"
#include "front/uci_input.h"
#include "movegen/gen.h"
#include "searcher/draw.h"
#include "searcher/timer.h"
#include "searcher2/search.h"

namespace {

struct Settings {
    std::int64_t games   = 0; // 0: until interrupted
    std::int64_t nodes   = 4000;
    int          plies   = 8;
    int          threads = 1;
    std::int64_t seed    = 1;
    int          hash    = 16;
    bool         network = false;
    std::string  output;
};

// ---- Adjudication -------------------------------------------------------------------------

// A game is won once the searches of both sides have seen at least WIN_SCORE for the same side
// for WIN_PLIES plies in a row; drawn once, from DRAW_FROM_PLY on, they have stayed within
// DRAW_SCORE of equal for DRAW_PLIES plies in a row, or when it reaches MAX_GAME_PLIES.
constexpr int WIN_SCORE      = 1000;
constexpr int WIN_PLIES      = 6;
constexpr int DRAW_SCORE     = 10;
constexpr int DRAW_PLIES     = 12;
constexpr int DRAW_FROM_PLY  = 80;
constexpr int MAX_GAME_PLIES = 400;
// A random opening whose first search finds one side this far ahead is played no further.
constexpr int OPENING_LIMIT = 400;
// A search ends at its first iteration past the node budget, and at this many budgets anyway.
constexpr std::int64_t HARD_BUDGETS = 20;
// Seconds between two progress lines.
constexpr std::int64_t PROGRESS_MS = 10000;

std::atomic<bool>         interrupted{false};
std::atomic<std::int64_t> games_claimed{0};
std::atomic<std::int64_t> games_written{0};
std::atomic<std::int64_t> positions_written{0};
std::mutex                output_lock;
std::FILE*                output = nullptr;

void on_interrupt(int) {
    interrupted = true;
}

// splitmix64: a fast generator with good output from any seed.
struct Random {
    std::uint64_t state;
    std::uint64_t next() {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z               = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z               = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
};

struct Record {
    char fen[FEN_SIZE];
    int  score; // centipawns, White's view
};

// Plays a root move into this thread's game.
void play(Move m) {
    make_move(0, m);
    castle_rights[0] = castle_rights[1];
    ep_square[0]     = ep_square[1];
    fifty[0]         = fifty[1];
    history_record(m);
    gen_root_moves();
}

// The game's result from White's view when the rules end it (2 while it goes on): mate,
// stalemate, the fifty-move rule, a threefold repetition, or material that cannot mate.
double rules_result() {
    if (root_move_count == 0)
        return !in_check() ? 0.5 : side_to_move == WHITE ? 0.0 : 1.0;
    if (fifty[0] >= 100 || (mating_material() == 0 && mate_is_impossible()))
        return 0.5;
    int seen = 0;
    for (int d = 4; d <= fifty[0] && d <= history_count; d += 2)
        if (game_history[history_count - d].key == hash_key && ++seen == 2)
            return 0.5;
    return 2;
}

// Sets up a random opening from the start: false when it ends the game.
bool random_opening(const GameCopy& start, Random& random, int plies) {
    take_game(start);
    gen_root_moves();
    for (int ply = 0; ply < plies; ++ply) {
        if (root_move_count == 0)
            return false;
        play(root_moves[random.next() % std::uint64_t(root_move_count)].move);
    }
    return rules_result() == 2;
}

// Plays one game; false when interrupted. The positions worth learning from are kept in
// `records` and the result from White's view in `result`.
bool play_game(varox2::Worker& w, Random& random, const Settings& s, const GameCopy& start,
               std::vector<Record>& records, double& result) {
    GoLimits limits;
    limits.given      = true;
    limits.soft_nodes = s.nodes;
    limits.nodes      = s.nodes * HARD_BUDGETS;
    for (;;) {
        records.clear();
        varox2::clear_worker(w);
        w.settings.use_network = s.network;
        while (!random_opening(start, random, s.plies))
            if (interrupted)
                return false;
        int win_run = 0, draw_run = 0;
        for (int ply = s.plies;; ++ply) {
            if (interrupted)
                return false;
            if ((result = rules_result()) != 2)
                return true;
            const SearchResult r = varox2::run_search(w, limits);
            if (ply == s.plies && std::abs(r.score) > OPENING_LIMIT)
                break; // a lopsided opening: another one
            const int white_score = side_to_move == WHITE ? r.score : -r.score;
            // Quiet positions only: the evaluation learns what a search cannot see at once.
            if (!in_check() && move_is_quiet(r.best) && std::abs(r.score) < MATE_BOUND) {
                Record& record = records.emplace_back();
                write_fen(record.fen, 1 + ply / 2);
                record.score = white_score;
            }
            win_run = std::abs(white_score) < WIN_SCORE    ? 0
                      : (white_score > 0) == (win_run > 0) ? win_run + (win_run > 0 ? 1 : -1)
                                                           : (white_score > 0 ? 1 : -1);
            draw_run =
                ply >= DRAW_FROM_PLY && std::abs(white_score) <= DRAW_SCORE ? draw_run + 1 : 0;
            if (std::abs(win_run) >= WIN_PLIES) {
                result = win_run > 0 ? 1.0 : 0.0;
                return true;
            }
            if (draw_run >= DRAW_PLIES || ply >= MAX_GAME_PLIES) {
                result = 0.5;
                return true;
            }
            play(r.best);
        }
    }
}

void write_game(const std::vector<Record>& records, double result) {
    const char* const                 text = result == 1.0 ? "1.0" : result == 0.0 ? "0.0" : "0.5";
    const std::lock_guard<std::mutex> hold(output_lock);
    for (const Record& r : records)
        std::fprintf(output, "%s | %d | %s\n", r.fen, r.score, text);
    // A run cut short keeps every game it finished.
    std::fflush(output);
    games_written += 1;
    positions_written += std::int64_t(records.size());
}

void generate(int index, const Settings& s, const GameCopy& start) {
    varox2::TranspositionTable table;
    table.resize(s.hash);
    table.clear();
    auto* const w = new varox2::Worker;
    w->main       = true; // of its own searches, which it keeps to itself
    w->talks      = false;
    w->table      = &table;
    Random random{std::uint64_t(s.seed) * 0x2545F4914F6CDD1Dull + std::uint64_t(index)};
    std::vector<Record> records;
    records.reserve(MAX_GAME_PLIES);
    double result = 0.5;
    while (!interrupted && (s.games == 0 || games_claimed.fetch_add(1) < s.games))
        if (play_game(*w, random, s, start, records, result))
            write_game(records, result);
    delete w;
}

int usage(const char* why) {
    std::fprintf(stderr,
                 "datagen: %s\nusage: varox2 datagen [games N] [nodes N] [plies N] [threads N] "
                 "[seed N] [hash MB] [network 0|1] output FILE\n"
                 "       varox2 datagen convert IN OUT\n",
                 why);
    return 2;
}

void print_progress(std::int64_t since) {
    const std::int64_t ms        = std::max<std::int64_t>(current_tick() - since, 1);
    const std::int64_t positions = positions_written;
    std::fprintf(stderr, "datagen: %lld games, %lld positions, %lld positions/s, %lld s\n",
                 static_cast<long long>(games_written.load()), static_cast<long long>(positions),
                 static_cast<long long>(positions * 1000 / ms), static_cast<long long>(ms / 1000));
}

} // namespace

int run_datagen(int argc, char** argv) {
    if (argc > 0 && std::strcmp(argv[0], "convert") == 0) {
        if (argc != 3)
            return usage("convert takes a file to read and a file to write");
        return convert_data(argv[1], argv[2]);
    }
    Settings s;
    for (int i = 0; i < argc; i += 2) {
        const std::string name = argv[i];
        if (i + 1 >= argc)
            return usage((name + " needs a value").c_str());
        if (name == "output") {
            s.output = argv[i + 1];
            continue;
        }
        std::int64_t value = 0;
        if (!parse_number(argv[i + 1], value) || value < 0)
            return usage((name + " takes a number").c_str());
        if (name == "games")
            s.games = value;
        else if (name == "nodes" && value > 0)
            s.nodes = value;
        else if (name == "plies")
            s.plies = clamp_int(value, 0, 100);
        else if (name == "threads" && value > 0)
            s.threads = clamp_int(value, 1, 1024);
        else if (name == "seed")
            s.seed = value;
        else if (name == "hash" && value > 0)
            s.hash = clamp_int(value, 1, 65536);
        else if (name == "network" && value <= 1)
            s.network = value == 1;
        else
            return usage(("no setting " + name + " " + argv[i + 1]).c_str());
    }
    if (s.output.empty())
        return usage("the output file is missing");
    output = std::fopen(s.output.c_str(), "a");
    if (!output)
        return usage(("cannot write " + s.output).c_str());

    start_engine(s.hash);
    set_position(START_FEN);
    static GameCopy start;
    copy_game(start);
    std::signal(SIGINT, on_interrupt);
    std::signal(SIGTERM, on_interrupt);

    const std::int64_t       began = current_tick();
    std::atomic<int>         running{s.threads};
    std::vector<std::thread> threads;
    for (int i = 0; i < s.threads; ++i)
        threads.emplace_back([&, i] {
            generate(i, s, start);
            running -= 1;
        });
    std::int64_t last = began;
    while (running > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (current_tick() - last >= PROGRESS_MS) {
            last = current_tick();
            print_progress(began);
        }
    }
    for (std::thread& t : threads)
        t.join();
    print_progress(began);
    std::fclose(output);
    return interrupted ? 130 : 0;
}

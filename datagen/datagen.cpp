// varox 2's data generator: each thread plays games against itself on a board and with a table
// of its own, from a few random plies, with a node budget a move, and every finished game's
// positions are added to the output file, game after game in the order of their numbers, as
// binary records or as text lines "FEN | score | result" (datagen/records.h).
//
// A game depends on the run's random-number setting and its number alone (its random plies come
// from a stream of its own, and the thread that plays it starts it with a cleared table and cleared
// histories), and the games are written in the order of their numbers whatever thread finishes
// first: the same settings give the same file, on any number of threads.
#include "datagen/datagen.h"
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>
#include "core/attacks.h"
#include "core/geometry.h"
#include "core/history.h"
#include "core/move.h"
#include "core/position.h"
#include "datagen/records.h"
#include "front/setup.h"
#include "front/uci_input.h"
#include "movegen/gen.h"
#include "searcher/draw.h"
#include "searcher/timer.h"
#include "searcher2/search.h"

namespace {

enum class Format { UNSET, BINARY, TEXT };

struct Settings {
    std::int64_t games   = 0; // 0: until interrupted
    std::int64_t nodes   = 4000;
    std::int64_t plies   = 8;
    std::int64_t threads = 1;
    std::int64_t seed    = 1;
    std::int64_t hash    = 16; // megabytes of each thread's table
    std::int64_t network = 1;
    Format       format  = Format::UNSET;
    std::string  output;
};

// The numeric settings and their bounds; a value beyond them is refused.
struct NumberSetting {
    const char*  name;
    std::int64_t low, high;
    std::int64_t Settings::*field;
};
constexpr std::int64_t  MAX_THREADS       = 1024;
constexpr NumberSetting NUMBER_SETTINGS[] = {
    {"games", 0, INT64_MAX, &Settings::games}, {"nodes", 1, INT64_MAX / 64, &Settings::nodes},
    {"plies", 0, 100, &Settings::plies},       {"threads", 1, MAX_THREADS, &Settings::threads},
    {"seed", 0, INT64_MAX, &Settings::seed},   {"hash", 1, 65536, &Settings::hash},
    {"network", 0, 1, &Settings::network},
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

// Set by SIGINT and SIGTERM, and by a failed write: the threads leave their games.
std::atomic<bool> stopping{false};
std::atomic<bool> signalled{false};
static_assert(std::atomic<bool>::is_always_lock_free);

void on_signal(int) {
    signalled.store(true);
    stopping.store(true);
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

// ---- The output file ----------------------------------------------------------------------

// The games go to the file in the order of their numbers: a game finished before those below
// it waits here until they are written (or until the run ends, when the games of a stopped
// run that are finished are written past those it left).
struct Output {
    std::string  path;
    Format       format  = Format::BINARY;
    int          fd      = -1;
    bool         regular = false; // a regular file, which a failed write is cut back on
    off_t        kept    = 0;     // its size after the last whole game
    std::mutex   lock;
    std::int64_t next_game = 0;
    std::map<std::int64_t, std::vector<DataRecord>> waiting;
    std::int64_t                                    games     = 0;
    std::int64_t                                    positions = 0;
    int error = 0; // errno of the failed write; 0 while every write went through
};
Output output;

// Writes all of `bytes`, or cuts the file back to its last whole game and returns false.
bool write_all(const char* bytes, std::size_t size) {
    const off_t whole = output.kept + off_t(size);
    while (size > 0) {
        const ssize_t n = write(output.fd, bytes, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            output.error = n < 0 ? errno : EIO;
            if (output.regular && ftruncate(output.fd, output.kept) != 0) {
                // The error above is the one to tell.
            }
            stopping.store(true);
            return false;
        }
        bytes += n;
        size -= std::size_t(n);
    }
    output.kept = whole;
    return true;
}

// Writes one game whole, with one write where the system allows: a run killed at any moment
// leaves at most one game cut short, at the end. Under output.lock.
void write_game(const std::vector<DataRecord>& records) {
    if (output.error)
        return;
    std::string bytes;
    bytes.reserve(records.size() * DATA_LINE_SIZE);
    for (const DataRecord& r : records) {
        char buffer[DATA_LINE_SIZE];
        if (output.format == Format::TEXT) {
            bytes.append(buffer, std::size_t(line_of_record(r, buffer)));
        } else {
            write_record(r, reinterpret_cast<unsigned char*>(buffer));
            bytes.append(buffer, DATA_RECORD_BYTES);
        }
    }
    if (!write_all(bytes.data(), bytes.size()))
        return;
    output.games += 1;
    output.positions += std::int64_t(records.size());
}

// A finished game, number `game`: written now if every game below it is, else kept to wait.
void finish_game(std::int64_t game, std::vector<DataRecord>& records) {
    const std::lock_guard<std::mutex> hold(output.lock);
    output.waiting[game].swap(records);
    while (!output.waiting.empty() && output.waiting.begin()->first == output.next_game) {
        write_game(output.waiting.begin()->second);
        output.waiting.erase(output.waiting.begin());
        output.next_game += 1;
    }
}

// At the end: the finished games still waiting (those above a game a stopped run left).
void write_waiting_games() {
    const std::lock_guard<std::mutex> hold(output.lock);
    for (const auto& [game, records] : output.waiting)
        write_game(records);
    output.waiting.clear();
}

// Where an existing file's last whole line or record ends: a run killed while it wrote may
// have left part of one. -1 when the file cannot be read.
off_t whole_end(int fd, off_t size, Format format) {
    if (format == Format::BINARY)
        return size - (size - DATA_HEADER_BYTES) % DATA_RECORD_BYTES;
    char  buffer[4096];
    off_t end = size;
    while (end > 0) {
        const off_t   from = std::max<off_t>(0, end - off_t(sizeof buffer));
        const ssize_t n    = pread(fd, buffer, std::size_t(end - from), from);
        if (n != end - from)
            return -1;
        for (ssize_t i = n; i-- > 0;)
            if (buffer[i] == '\n')
                return from + i + 1;
        end = from;
    }
    return 0;
}

// Opens the output to add to: a new or empty file takes the format asked for (binary unless
// told), a file with data keeps its own, and a whole line or record cut short at its end is
// dropped. Returns an error text, or an empty one.
std::string open_output(const Settings& s) {
    output.path = s.output;
    output.fd   = open(s.output.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (output.fd < 0)
        output.fd = open(s.output.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (output.fd < 0)
        return "cannot write " + s.output + ": " + std::strerror(errno);
    struct stat seen;
    output.regular = fstat(output.fd, &seen) == 0 && S_ISREG(seen.st_mode);
    output.format  = s.format == Format::TEXT ? Format::TEXT : Format::BINARY;
    off_t size     = output.regular ? seen.st_size : 0;

    unsigned char head[DATA_HEADER_BYTES] = {};
    const ssize_t got                     = size > 0 ? pread(output.fd, head, sizeof head, 0) : 0;
    if (got < 0)
        return "cannot read " + s.output + ": " + std::strerror(errno);
    unsigned char expected[DATA_HEADER_BYTES];
    write_data_header(expected);
    if (size > 0 && std::memcmp(head, expected, std::size_t(std::min<ssize_t>(got, 4))) == 0) {
        // Binary: a header cut short is all a killed run wrote.
        if (got < DATA_HEADER_BYTES && std::memcmp(head, expected, std::size_t(got)) == 0)
            size = 0;
        else if (!data_header_ok(head))
            return s.output + " holds data of another version: not added to";
        else if (s.format == Format::TEXT)
            return s.output + " holds binary records: not added to as text";
    } else if (size > 0) {
        if (s.format == Format::BINARY)
            return s.output + " holds text: not added to as binary records";
        output.format = Format::TEXT;
    }
    if (size > 0) {
        const off_t end = whole_end(output.fd, size, output.format);
        if (end < 0)
            return "cannot read " + s.output + ": " + std::strerror(errno);
        if (end < size) {
            std::fprintf(stderr,
                         "datagen: %s ends inside a %s (a run cut short): its last %lld "
                         "bytes dropped\n",
                         s.output.c_str(), output.format == Format::TEXT ? "line" : "record",
                         static_cast<long long>(size - end));
            if (ftruncate(output.fd, end) != 0)
                return "cannot cut " + s.output + " short: " + std::strerror(errno);
        }
        size = end;
    } else if (output.regular && seen.st_size > 0 && ftruncate(output.fd, 0) != 0) {
        return "cannot cut " + s.output + " short: " + std::strerror(errno);
    }
    output.kept = size;
    return "";
}

// The header of a binary file that has none yet; false when it cannot be written.
bool start_output() {
    if (output.format == Format::TEXT || output.kept > 0)
        return true;
    unsigned char head[DATA_HEADER_BYTES];
    write_data_header(head);
    return write_all(reinterpret_cast<const char*>(head), sizeof head);
}

// ---- Games --------------------------------------------------------------------------------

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

// Plays one game; false when the run stops first. The positions worth learning from are kept
// in `records`, with the game's result.
bool play_game(varox2::Worker& w, Random& random, const Settings& s, const GameCopy& start,
               std::vector<DataRecord>& records) {
    GoLimits limits;
    limits.given      = true;
    limits.soft_nodes = s.nodes;
    limits.nodes      = s.nodes * HARD_BUDGETS;
    const int plies   = int(s.plies);
    for (;;) {
        records.clear();
        varox2::clear_worker(w);
        w.settings.use_network = s.network != 0;
        while (!random_opening(start, random, plies))
            if (stopping)
                return false;
        int    win_run = 0, draw_run = 0;
        double result = 2;
        for (int ply = plies; result == 2; ++ply) {
            if (stopping)
                return false;
            if ((result = rules_result()) != 2)
                break;
            const SearchResult r = varox2::run_search(w, limits);
            if (ply == plies && std::abs(r.score) > OPENING_LIMIT)
                break; // a lopsided opening: another one
            const int white_score = side_to_move == WHITE ? r.score : -r.score;
            // Quiet positions only: the evaluation learns what a search cannot see at once.
            if (!in_check() && move_is_quiet(r.best) && std::abs(r.score) < MATE_BOUND) {
                char fen[FEN_SIZE];
                write_fen(fen, 1 + ply / 2);
                DataRecord& record = records.emplace_back();
                record.score       = std::int16_t(white_score);
                if (record_from_fen(fen, record))
                    records.pop_back(); // no position of a game: a record holds every one
            }
            win_run = std::abs(white_score) < WIN_SCORE    ? 0
                      : (white_score > 0) == (win_run > 0) ? win_run + (win_run > 0 ? 1 : -1)
                                                           : (white_score > 0 ? 1 : -1);
            draw_run =
                ply >= DRAW_FROM_PLY && std::abs(white_score) <= DRAW_SCORE ? draw_run + 1 : 0;
            if (std::abs(win_run) >= WIN_PLIES)
                result = win_run > 0 ? 1.0 : 0.0;
            else if (draw_run >= DRAW_PLIES || ply >= MAX_GAME_PLIES)
                result = 0.5;
            else
                play(r.best);
        }
        if (result == 2)
            continue;
        for (DataRecord& record : records)
            record.result = std::uint8_t(result * 2);
        return true;
    }
}

// A thread of the run: its search state, its table, and its system thread.
struct Player {
    varox2::Worker*            worker = nullptr;
    varox2::TranspositionTable table;
    pthread_t                  thread{};
    bool                       started = false;
};

// The threads wait for the word to start: a run whose threads could not all be had or whose
// file cannot be written ends before any game.
struct Gate {
    std::mutex              lock;
    std::condition_variable opened;
    int                     state = 0; // 0: wait, 1: play, 2: leave
};

struct Run {
    const Settings&           s;
    const GameCopy&           start;
    Gate                      gate;
    std::atomic<std::int64_t> next_game{0};
    std::atomic<int>          running{0};
};

void generate(Run& run, Player& player) {
    {
        std::unique_lock<std::mutex> hold(run.gate.lock);
        run.gate.opened.wait(hold, [&] { return run.gate.state != 0; });
        if (run.gate.state == 2)
            return;
    }
    varox2::Worker&         w = *player.worker;
    std::vector<DataRecord> records;
    records.reserve(MAX_GAME_PLIES);
    while (!stopping) {
        const std::int64_t game = run.next_game.fetch_add(1);
        if (run.s.games > 0 && game >= run.s.games)
            break;
        player.table.clear();
        Random random{std::uint64_t(run.s.seed) * 0x2545F4914F6CDD1Dull + std::uint64_t(game)};
        if (!play_game(w, random, run.s, run.start, records))
            break;
        finish_game(game, records);
    }
}

struct ThreadStart {
    Run*    run;
    Player* player;
};

void* thread_main(void* arg) {
    const ThreadStart start = *static_cast<ThreadStart*>(arg);
    delete static_cast<ThreadStart*>(arg);
    generate(*start.run, *start.player);
    start.run->running -= 1;
    return nullptr;
}

void open_gate(Run& run, int state) {
    const std::lock_guard<std::mutex> hold(run.gate.lock);
    run.gate.state = state;
    run.gate.opened.notify_all();
}

// ---- The command --------------------------------------------------------------------------

const char* const USAGE =
    "usage: varox2 datagen [games N] [nodes N] [plies N] [threads N] [seed N] [hash MB]\n"
    "                      [network 0|1] [format binary|text] output FILE\n"
    "       varox2 datagen convert IN OUT\n";

int usage(const std::string& why) {
    std::fprintf(stderr, "datagen: %s\n%s", why.c_str(), USAGE);
    return 2;
}

// An error that ends the run before its first game.
int refuse(const std::string& why) {
    std::fprintf(stderr, "datagen: %s\n", why.c_str());
    return 2;
}

void print_progress(std::int64_t since) {
    const std::int64_t ms = std::max<std::int64_t>(current_tick() - since, 1);
    std::int64_t       games, positions;
    {
        const std::lock_guard<std::mutex> hold(output.lock);
        games     = output.games;
        positions = output.positions;
    }
    std::fprintf(stderr, "datagen: %lld games, %lld positions, %lld positions/s, %lld s\n",
                 static_cast<long long>(games), static_cast<long long>(positions),
                 static_cast<long long>(positions * 1000 / ms), static_cast<long long>(ms / 1000));
}

// Reads the settings; an empty text, or the reason of a refusal.
std::string read_settings(int argc, char** argv, Settings& s) {
    for (int i = 0; i < argc; i += 2) {
        const std::string name = argv[i];
        if (i + 1 >= argc)
            return name + " needs a value";
        const std::string value = argv[i + 1];
        if (name == "output") {
            s.output = value;
            continue;
        }
        if (name == "format") {
            if (value != "binary" && value != "text")
                return "format is binary or text, not '" + quoted(value) + "'";
            s.format = value == "binary" ? Format::BINARY : Format::TEXT;
            continue;
        }
        const NumberSetting* setting = nullptr;
        for (const NumberSetting& n : NUMBER_SETTINGS)
            if (name == n.name)
                setting = &n;
        if (!setting)
            return "no setting '" + quoted(name) + "'";
        std::int64_t number = 0;
        if (!parse_number(value, number))
            return name + " takes a number, not '" + quoted(value) + "'";
        if (number < setting->low || number > setting->high)
            return name + " " + value + " is out of range: " + std::to_string(setting->low) +
                   " to " + std::to_string(setting->high);
        s.*setting->field = number;
    }
    if (s.output.empty())
        return "the output file is missing";
    return "";
}

} // namespace

int run_datagen(int argc, char** argv) {
    if (argc > 0 && std::strcmp(argv[0], "convert") == 0) {
        if (argc != 3)
            return usage("convert takes a file to read and a file to write");
        return convert_data(argv[1], argv[2]);
    }
    Settings          s;
    const std::string why = read_settings(argc, argv, s);
    if (!why.empty())
        return usage(why);
    const bool existed = access(s.output.c_str(), F_OK) == 0;
    if (const std::string error = open_output(s); !error.empty())
        return refuse(error);
    // What the run could not start with leaves no file behind that it made.
    auto give_up = [&](const std::string& error) {
        close(output.fd);
        if (!existed && output.regular)
            unlink(s.output.c_str());
        return refuse(error);
    };

    alloc_tables();
    init_tables();
    set_position(START_FEN);
    static GameCopy start;
    copy_game(start);

    // Each thread's search state and table, then the threads, waiting at the gate: where the
    // memory or the threads are not there, the run ends here, with nothing written.
    const int                 count = int(s.threads);
    std::unique_ptr<Player[]> players(new (std::nothrow) Player[std::size_t(count)]);
    if (!players)
        return give_up("not enough memory for " + std::to_string(count) + " threads' places");
    auto release = [&] {
        for (int i = 0; i < count; ++i)
            delete players[i].worker;
    };
    for (int i = 0; i < count; ++i) {
        Player& p = players[i];
        p.worker  = new (std::nothrow) varox2::Worker;
        if (!p.worker || p.table.resize(int(s.hash)) != int(s.hash)) {
            release();
            return give_up("not enough memory: thread " + std::to_string(i + 1) + " of " +
                           std::to_string(count) + " found no room for its search and a table of " +
                           std::to_string(s.hash) + " MB");
        }
        // Its pages taken now: the next thread's table is measured against what is left.
        p.table.clear();
        p.worker->main  = true; // of its own searches, which it keeps to itself
        p.worker->talks = false;
        p.worker->table = &p.table;
        varox2::clear_worker(*p.worker);
    }
    Run run{s, start, {}, {}, {}};
    int failed_start = 0;
    for (int i = 0; i < count && !failed_start; ++i) {
        auto* const arg = new (std::nothrow) ThreadStart{&run, &players[i]};
        failed_start = arg ? pthread_create(&players[i].thread, nullptr, thread_main, arg) : ENOMEM;
        if (failed_start)
            delete arg;
        players[i].started = !failed_start;
        run.running += !failed_start;
    }
    auto join_all = [&] {
        for (int i = 0; i < count; ++i)
            if (players[i].started)
                pthread_join(players[i].thread, nullptr);
    };
    if (failed_start) {
        open_gate(run, 2);
        join_all();
        release();
        return give_up("cannot start " + std::to_string(count) +
                       " threads: the system refused one (" + std::strerror(failed_start) + ")");
    }

    struct sigaction action = {};
    action.sa_handler       = on_signal;
    action.sa_flags         = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // A file grown past its size limit or a pipe whose reader has gone is a failed write,
    // which ends the run with the games written before, not a signal that ends the process.
    std::signal(SIGXFSZ, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);

    const std::int64_t began = current_tick();
    open_gate(run, start_output() ? 1 : 2);
    std::int64_t last = began;
    while (run.running > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (current_tick() - last >= PROGRESS_MS) {
            last = current_tick();
            print_progress(began);
        }
    }
    join_all();
    release();
    write_waiting_games();
    print_progress(began);
    close(output.fd);
    free_tables();
    if (output.error) {
        std::fprintf(stderr, "datagen: cannot write %s: %s; the %lld games before are kept\n",
                     s.output.c_str(), std::strerror(output.error),
                     static_cast<long long>(output.games));
        return 1;
    }
    return signalled ? 130 : 0;
}

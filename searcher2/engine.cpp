// varox 2's engine: its search threads, its settings and the calls a front end makes.
//
// The threads search the same position together, sharing only the table (lazy SMP). The
// thread that calls think() is the main one: it alone reads the clock and the interface and
// reports; the helpers wait for work here, take the game from the main thread's board onto
// their own, search until the main thread's search ends, and wait again.
#include "searcher2/engine.h"
#include <pthread.h>
#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <random>
#include <vector>
#include "core/castling.h"
#include "core/history.h"
#include "core/text.h"
#include "movegen/gen.h"
#include "seam/engine.h"
#include "seam/limits.h"
#include "searcher/timer.h"
#include "searcher2/eval_report.h"
#include "searcher2/level.h"
#include "searcher2/nnue.h"
#include "searcher2/search.h"
#include "searcher2/syzygy.h"
#include "searcher2/tt.h"

namespace varox2 {

namespace {

constexpr int DEFAULT_TABLE_MB = 16;

// What every search takes: the options set so far.
SearchSettings settings;
// The table the engine's threads share.
TranspositionTable table;
// The strength level, when one is asked for, and the draws of its choices (from the time of
// start-up: each program plays its own games).
bool            limit_strength = false;
int             level_elo      = LEVEL_MAX_ELO;
std::mt19937_64 level_random{std::random_device{}()};

// The helper threads and the work they are given. All its fields are read and written under
// `lock`, except the threads, which change only while no helper works.
struct Helpers {
    std::mutex              lock;
    std::condition_variable work_given;
    std::condition_variable work_done;
    // [i - 1] -> helper i. Room for every helper is taken at start-up: no thread's start has to
    // ask for memory that might not be there.
    std::vector<pthread_t> threads;
    std::uint64_t          round   = 0; // counts the work given; a helper runs each once
    int                    working = 0;
    int                    live    = 0; // helpers 1..live stay; the others end
    // The work of a round: a search, or clearing a part of the table.
    enum class Job { SEARCH, CLEAR } job = Job::SEARCH;
};

Helpers helpers;
// The threads' states, [0] the main thread's, [i] helper i's: owned, and listed for the group.
std::vector<std::unique_ptr<Worker>> owned_workers;
std::vector<Worker*>                 workers;
SearchGroup                          group;
// The game that the helpers take up, and the limits of their search.
GameCopy game;
GoLimits go;

// The network in use: the bytes of the file EvalFile loaded it from, none for the built-in
// network, and its number (each network that comes into use gets the next).
std::vector<unsigned char> network_file;
int                        network_number = 0;

// What evaluates the searches of "go": the hand-written terms (-1; also at a strength level,
// whatever Use NNUE says) or the network of that number.
int go_evaluation() {
    return limit_strength || !settings.use_network ? -1 : network_number;
}

// After an option's change: where another evaluation searches now, the table and the
// histories hold the scores and the orders of the one before, which a fresh program with the
// new setting would not see. They go, as for a new game.
void forget_if_evaluation_changed(int before) {
    if (go_evaluation() != before && !workers.empty())
        new_game();
}

// The bytes of the network file at `path` (one more than a network file holds, to see a file
// that is too long), or a sentence saying why there are none.
const char* read_network_file(const char* path, std::vector<unsigned char>& bytes) {
    std::FILE* const f = std::fopen(path, "rb");
    if (!f)
        return "the network file cannot be opened";
    bytes.resize(NNUE_FILE_BYTES + 1);
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
    const bool read_error = std::ferror(f);
    std::fclose(f);
    return read_error ? "the network file cannot be read" : nullptr;
}

// A search's settings start from the options' defaults.
static_assert(SearchSettings{}.multipv == 1 && SearchSettings{}.move_overhead == MOVE_OVERHEAD_MS &&
              SearchSettings{}.use_network);

// The options the interface set, kept aside while the bench searches with the defaults.
struct SetOptions {
    SearchSettings             settings;
    bool                       limit_strength;
    int                        level_elo;
    std::vector<unsigned char> network_file;
};
SetOptions set_options;
bool       defaults_in_use = false;

// Whether `bytes` are those of the built-in network's file.
bool is_builtin_file(const std::vector<unsigned char>& bytes) {
    return bytes.size() == builtin_network_size() &&
           std::memcmp(bytes.data(), builtin_network_bytes(), bytes.size()) == 0;
}

void search_job(Worker& w) {
    take_game(game);
    gen_root_moves();
    w.settings = settings;
    run_search(w, go);
}

void clear_job(Worker& w, int index) {
    table.clear_part(index, int(workers.size()));
    clear_worker(w);
}

// What a helper starts from: its index and the round of work current at its start.
struct HelperStart {
    int           index;
    std::uint64_t round;
};
HelperStart helper_starts[MAX_THREADS]; // [index], written before that helper's start

// A helper's life: each round of work once, from the round after the one current at its start,
// until it is no longer among the live ones.
void* helper_loop(void* start) {
    const int     index = static_cast<HelperStart*>(start)->index;
    std::uint64_t seen  = static_cast<HelperStart*>(start)->round;
    for (;;) {
        Helpers::Job job;
        {
            std::unique_lock<std::mutex> hold(helpers.lock);
            helpers.work_given.wait(hold,
                                    [&] { return index > helpers.live || helpers.round != seen; });
            if (index > helpers.live)
                return nullptr;
            seen = helpers.round;
            job  = helpers.job;
        }
        if (job == Helpers::Job::SEARCH)
            search_job(*workers[index]);
        else
            clear_job(*workers[index], index);
        std::lock_guard<std::mutex> hold(helpers.lock);
        if (--helpers.working == 0)
            helpers.work_done.notify_all();
    }
}

// Gives the helpers a round of work.
void start_helpers(Helpers::Job job) {
    std::lock_guard<std::mutex> hold(helpers.lock);
    helpers.job     = job;
    helpers.working = int(helpers.threads.size());
    ++helpers.round;
    helpers.work_given.notify_all();
}

void wait_for_helpers() {
    std::unique_lock<std::mutex> hold(helpers.lock);
    helpers.work_done.wait(hold, [] { return helpers.working == 0; });
}

// Ends the helpers beyond the first `keep`, which no work keeps busy.
void end_helpers(int keep) {
    {
        std::lock_guard<std::mutex> hold(helpers.lock);
        helpers.live = keep;
        helpers.work_given.notify_all();
    }
    while (int(helpers.threads.size()) > keep) {
        pthread_join(helpers.threads.back(), nullptr);
        helpers.threads.pop_back();
    }
}

// Starts the next helper, whose worker is there; false where the system cannot start a thread.
bool start_helper() {
    const int index      = int(helpers.threads.size()) + 1;
    helper_starts[index] = {index, helpers.round}; // no helper works: no one writes the round
    {
        std::lock_guard<std::mutex> hold(helpers.lock);
        helpers.live = index;
    }
    pthread_t thread;
    if (pthread_create(&thread, nullptr, helper_loop, &helper_starts[index]) != 0) {
        std::lock_guard<std::mutex> hold(helpers.lock);
        helpers.live = index - 1;
        return false;
    }
    helpers.threads.push_back(thread);
    return true;
}

// A thread's state more; false where the system cannot give its memory.
bool add_worker() {
    const int     index = int(workers.size());
    Worker* const w     = new (std::nothrow) Worker();
    if (!w)
        return false;
    owned_workers.emplace_back(w);
    w->main  = index == 0;
    w->index = index;
    w->table = &table;
    clear_worker(*w);
    workers.push_back(w);
    return true;
}

// Only the first `count` threads' states stay.
void drop_workers(int count) {
    while (int(workers.size()) > count) {
        workers.pop_back();
        owned_workers.pop_back();
    }
}

// The best finished result among the threads: the main thread's, unless a helper completed a
// deeper iteration than the main thread reached (the main thread's last line, a new best move
// of an unfinished iteration among them); of such helpers the deepest, then the best score.
const Worker* best_thread() {
    const Worker* best = workers[0];
    for (const Worker* w : workers)
        if (w->done_depth > workers[0]->root_depth &&
            (w->done_depth > best->done_depth ||
             (w->done_depth == best->done_depth && w->done_score > best->done_score)))
            best = w;
    return best;
}

// Shows `rm`'s line as the last one of the search.
void report_last_line(const Worker& main, const Move* line, int length, int depth, int score,
                      std::int64_t nodes) {
    if (!main.talks || !report_printer)
        return;
    SearchReport r;
    r.depth      = depth;
    r.seldepth   = depth;
    r.line       = 1;
    r.score      = score;
    r.bound      = 0;
    r.nodes      = nodes;
    r.elapsed_ms = current_tick() - main.think_start;
    r.hashfull   = table.hashfull();
    r.pv_length  = length;
    std::copy(line, line + length, r.pv);
    complete_report(main, r);
    report_printer(r);
}

// A search at the strength level: the main thread alone, the level's nodes, the level's lines
// compared, and a move chosen among those within its margin of the best. The move chosen is
// shown last, with its line and score.
SearchResult think_at_level(Worker& main) {
    const Level level     = level_of(level_elo);
    main.group            = nullptr;
    main.settings.multipv = std::max(main.settings.multipv, level.lines);
    go.soft_nodes         = level.nodes;
    go.nodes              = go.nodes > 0 ? std::min(go.nodes, 4 * level.nodes) : 4 * level.nodes;

    // The levels were calibrated with the hand-written evaluation and keep it.
    main.settings.use_network = false;

    SearchResult result = run_search(main, go);
    if (!result.best)
        return result;
    const int       chosen = choose_move(main.root, main.line_count, level.margin, level_random());
    const RootMove& rm     = main.root[chosen];
    if (chosen == 0 || rm.line_length == 0)
        return result;
    result.best   = rm.move;
    result.score  = rm.score;
    result.ponder = rm.line_length >= 2 ? rm.line[1] : 0;
    report_last_line(main, rm.line, rm.line_length, main.done_depth, rm.score, result.nodes);
    return result;
}

} // namespace

void set_limit_strength(std::int64_t on) {
    const int before = go_evaluation();
    limit_strength   = on != 0;
    forget_if_evaluation_changed(before);
}

void set_elo(std::int64_t elo) {
    level_elo = int(std::clamp<std::int64_t>(elo, LEVEL_MIN_ELO, LEVEL_MAX_ELO));
}

void seed_levels(std::uint64_t seed) {
    level_random.seed(seed);
}

void init() {
    if (!workers.empty())
        return;
    owned_workers.reserve(MAX_THREADS);
    workers.reserve(MAX_THREADS);
    helpers.threads.reserve(MAX_THREADS - 1);
    if (!add_worker()) {
        std::fprintf(stderr, "varox2: no memory for the search's state\n");
        std::abort();
    }
    table.resize(DEFAULT_TABLE_MB);
    table.clear();
}

int resize_table(int megabytes) {
    const int before = table.megabytes();
    const int got    = table.resize(megabytes);
    // A refused size leaves the table as it was, entries and all; a new table is cleared by
    // every thread, which also takes its pages now rather than during a search.
    if (got == megabytes || got != before)
        new_game();
    return got;
}

void new_game() {
    // Every thread clears its part of the table (and its own histories): a large table is
    // cleared in a fraction of the time.
    if (!helpers.threads.empty())
        start_helpers(Helpers::Job::CLEAR);
    clear_job(*workers[0], 0);
    if (!helpers.threads.empty())
        wait_for_helpers();
    table.clear_generation();
}

void ponder_hit() {
    Worker* const main = workers.empty() ? nullptr : workers[0];
    if (main && main->pondering) {
        main->pondering   = false;
        main->clock_start = current_tick();
    }
}

void set_multipv(std::int64_t lines) {
    settings.multipv = int(std::clamp<std::int64_t>(lines, 1, MAX_LINES));
}

void set_move_overhead(std::int64_t ms) {
    settings.move_overhead = std::clamp<std::int64_t>(ms, 0, MAX_MOVE_OVERHEAD_MS);
}

void set_use_network(std::int64_t on) {
    const int before     = go_evaluation();
    settings.use_network = on != 0;
    forget_if_evaluation_changed(before);
}

void set_show_wdl(std::int64_t on) {
    settings.show_wdl = on != 0;
}

void set_eval_file(const char* path) {
    const int before = go_evaluation();
    if (!*path || std::strcmp(path, BUILTIN_NETWORK) == 0) {
        if (network_file.empty())
            return;
        use_builtin_network();
        network_file.clear();
        ++network_number;
        forget_if_evaluation_changed(before);
        return;
    }
    std::vector<unsigned char> bytes;
    const char*                error = read_network_file(path, bytes);
    if (!error)
        load_network_bytes(bytes.data(), bytes.size(), &error);
    if (error) {
        print_line("info string EvalFile %s refused: %s; the network in use stays", path, error);
        return;
    }
    print_line("info string EvalFile %s: network loaded", path);
    // The network in use again (the same file, or the built-in one's): nothing changes.
    if (is_builtin_file(bytes))
        bytes.clear();
    if (bytes == network_file)
        return;
    network_file = std::move(bytes);
    ++network_number;
    forget_if_evaluation_changed(before);
}

void use_default_options(bool on) {
    if (on == defaults_in_use)
        return;
    defaults_in_use = on;
    ++network_number;
    if (on) {
        set_options    = {settings, limit_strength, level_elo, std::move(network_file)};
        settings       = SearchSettings{};
        limit_strength = false;
        level_elo      = LEVEL_MAX_ELO;
        network_file.clear();
        if (!set_options.network_file.empty())
            use_builtin_network();
        return;
    }
    settings       = set_options.settings;
    limit_strength = set_options.limit_strength;
    level_elo      = set_options.level_elo;
    network_file   = std::move(set_options.network_file);
    // The bytes were a network's when they were loaded, and are again.
    if (!network_file.empty())
        load_network_bytes(network_file.data(), network_file.size(), nullptr);
}

void set_threads(std::int64_t count) {
    init();
    const int wanted = int(std::clamp<std::int64_t>(count, 1, MAX_THREADS));
    const int before = int(workers.size());
    if (wanted < before) {
        end_helpers(wanted - 1);
        drop_workers(wanted);
    }
    // More threads: their memory first, then the threads themselves. Where the system cannot
    // give all of them, none is added and the threads in use stay, as a refused Hash keeps
    // the table.
    while (int(workers.size()) < wanted && add_worker()) {
    }
    while (int(workers.size()) == wanted && int(helpers.threads.size()) + 1 < wanted &&
           start_helper()) {
    }
    if (int(helpers.threads.size()) + 1 < wanted) {
        end_helpers(before - 1);
        drop_workers(before);
        print_line("info string Threads %d: the system cannot give that many threads now; the "
                   "search keeps its %d",
                   wanted, before);
    }
    group.workers = workers.data();
    group.count   = int(workers.size());
}

int thread_count() {
    return int(workers.size());
}

SearchResult think() {
    go = GoLimits{};
    if (limits.go.given)
        go = limits.go;
    else
        go.depth = limits.depth;
    Worker& main  = *workers[0];
    main.talks    = limits.post;
    main.settings = settings;
    if (limit_strength && limits.go.given)
        return think_at_level(main);
    // A fixed-depth search (the bench, the tests) is one thread's, node for node.
    const bool together = workers.size() > 1 && limits.go.given;
    if (!together) {
        main.group = nullptr;
        return run_search(main, go);
    }

    copy_game(game);
    group.abort.store(false, std::memory_order_relaxed);
    for (Worker* w : workers)
        w->group = &group;
    start_helpers(Helpers::Job::SEARCH);
    SearchResult result = run_search(main, go);
    group.abort.store(true, std::memory_order_relaxed);
    wait_for_helpers();

    // A helper that completed a deeper iteration than the main thread reached gives the move:
    // its line is shown as the last one, and its reply is the one to ponder on.
    const Worker* const best = best_thread();
    if (best != &main && best->done_length > 0 && result.best) {
        result.best   = best->done_line[0];
        result.score  = best->done_score;
        result.ponder = best->done_length >= 2 ? best->done_line[1] : 0;
        report_last_line(main, best->done_line, best->done_length, best->done_depth,
                         best->done_score, result.nodes);
    }
    return result;
}

} // namespace varox2

// ---- The engine behind the front ends' seam ------------------------------------------------

namespace {

using namespace varox2;

SearchProgress seam_progress() {
    return {workers[0]->root_depth, workers[0]->nodes,
            workers[0]->tbhits.load(std::memory_order_relaxed)};
}

// A table the system cannot give is refused: the table in use stays, and the user is told.
int seam_table_size(int megabytes) {
    init();
    const int before = table.megabytes();
    const int got    = resize_table(megabytes);
    if (got != megabytes && got == before)
        print_line("info string Hash %d MB: the system cannot give that much memory now; the "
                   "table keeps its %d MB",
                   megabytes, got);
    return got;
}

void nothing_to_do() {}

void set_chess960(std::int64_t on) {
    chess960_notation = on != 0;
}

void show_evaluation() {
    init();
    print_eval_report(*workers[0], settings.use_network);
}

// At the program's end the helpers are told to go, so that none outlives the process's exit.
void shut_down() {
    end_helpers(0);
}

const EngineOption options[] = {
    {.name         = "Threads",
     .kind         = OptionKind::SPIN,
     .initial      = 1,
     .min          = 1,
     .max          = MAX_THREADS,
     .set          = set_threads,
     .set_text     = nullptr,
     .initial_text = ""},
    {.name         = "MultiPV",
     .kind         = OptionKind::SPIN,
     .initial      = 1,
     .min          = 1,
     .max          = MAX_LINES,
     .set          = set_multipv,
     .set_text     = nullptr,
     .initial_text = ""},
    {.name         = "Use NNUE",
     .kind         = OptionKind::CHECK,
     .initial      = 1,
     .min          = 0,
     .max          = 1,
     .set          = set_use_network,
     .set_text     = nullptr,
     .initial_text = ""},
    {.name         = "EvalFile",
     .kind         = OptionKind::STRING,
     .initial      = 0,
     .min          = 0,
     .max          = 0,
     .set          = nullptr,
     .set_text     = set_eval_file,
     .initial_text = BUILTIN_NETWORK},
    {.name         = "UCI_LimitStrength",
     .kind         = OptionKind::CHECK,
     .initial      = 0,
     .min          = 0,
     .max          = 1,
     .set          = set_limit_strength,
     .set_text     = nullptr,
     .initial_text = ""},
    {.name         = "UCI_Elo",
     .kind         = OptionKind::SPIN,
     .initial      = LEVEL_MAX_ELO,
     .min          = LEVEL_MIN_ELO,
     .max          = LEVEL_MAX_ELO,
     .set          = set_elo,
     .set_text     = nullptr,
     .initial_text = ""},
    {.name         = "Move Overhead",
     .kind         = OptionKind::SPIN,
     .initial      = MOVE_OVERHEAD_MS,
     .min          = 0,
     .max          = MAX_MOVE_OVERHEAD_MS,
     .set          = set_move_overhead,
     .set_text     = nullptr,
     .initial_text = ""},
    // Castling as the king taking its own rook, and Chess960's castling rights in a FEN.
    {.name         = "UCI_Chess960",
     .kind         = OptionKind::CHECK,
     .initial      = 0,
     .min          = 0,
     .max          = 1,
     .set          = set_chess960,
     .set_text     = nullptr,
     .initial_text = ""},
    {.name         = "SyzygyPath",
     .kind         = OptionKind::STRING,
     .initial      = 0,
     .min          = 0,
     .max          = 0,
     .set          = nullptr,
     .set_text     = set_syzygy_path,
     .initial_text = ""},
    {.name         = "SyzygyProbeDepth",
     .kind         = OptionKind::SPIN,
     .initial      = 1,
     .min          = 1,
     .max          = MAX_PROBE_DEPTH,
     .set          = set_syzygy_probe_depth,
     .set_text     = nullptr,
     .initial_text = ""},
    {.name         = "Syzygy50MoveRule",
     .kind         = OptionKind::CHECK,
     .initial      = 1,
     .min          = 0,
     .max          = 1,
     .set          = set_syzygy_50_move_rule,
     .set_text     = nullptr,
     .initial_text = ""},
    {.name         = "SyzygyProbeLimit",
     .kind         = OptionKind::SPIN,
     .initial      = MAX_TABLE_MEN,
     .min          = 0,
     .max          = MAX_TABLE_MEN,
     .set          = set_syzygy_probe_limit,
     .set_text     = nullptr,
     .initial_text = ""},
    {.name         = "UCI_ShowWDL",
     .kind         = OptionKind::CHECK,
     .initial      = 0,
     .min          = 0,
     .max          = 1,
     .set          = set_show_wdl,
     .set_text     = nullptr,
     .initial_text = ""},
};

} // namespace

const Engine varox2_engine = {
    .think          = varox2::think,
    .new_game       = varox2::new_game,
    .ponder_hit     = varox2::ponder_hit,
    .progress       = seam_progress,
    .set_table_size = seam_table_size,
    // The table takes its pages when it is sized and needs no upkeep between searches.
    .make_ready = nothing_to_do,
    // The process's end gives the table's memory back; the helper threads end first.
    .free_table = shut_down,
    // The table and the histories live from position to position until a new game: a
    // position seen before in the game or the analysis starts from what they hold.
    .position_set        = nothing_to_do,
    .table_max_mb        = MAX_TABLE_MB,
    .exact_table         = true,
    .options             = options,
    .option_count        = int(sizeof options / sizeof options[0]),
    .use_default_options = use_default_options,
    .mate_search         = true,
    .perft               = true,
    // "eval": the hand-written evaluation's terms and the network's evaluation.
    .show_evaluation = show_evaluation,
};

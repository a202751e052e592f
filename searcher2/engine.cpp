// varox 2's engine: its search threads (one for now), its settings and the calls a front end
// makes.
#include "searcher2/engine.h"
#include "searcher/engine.h"
#include "searcher/limits.h"
#include "searcher/timer.h"
#include "searcher2/search.h"
#include "searcher2/tt.h"

namespace varox2 {

namespace {
constexpr int DEFAULT_TABLE_MB = 16;

// The engine's search threads: one, searching on the Position of core/. Made by init().
Worker* main_thread = nullptr;
// What every search takes: the options set so far.
SearchSettings settings;
} // namespace

void init() {
    if (main_thread)
        return;
    main_thread = new Worker;
    clear_worker(*main_thread);
    resize(DEFAULT_TABLE_MB);
}

int resize_table(int megabytes) {
    return resize(megabytes);
}

void new_game() {
    clear();
    clear_worker(*main_thread);
}

void ponder_hit() {
    if (main_thread && main_thread->pondering) {
        main_thread->pondering   = false;
        main_thread->clock_start = current_tick();
    }
}

void set_multipv(std::int64_t lines) {
    settings.multipv = int(lines < 1 ? 1 : lines > MAX_LINES ? MAX_LINES : lines);
}

SearchResult think() {
    GoLimits go;
    if (limits.go.given)
        go = limits.go;
    else
        go.depth = limits.depth;
    Worker& w  = *main_thread;
    w.main     = true;
    w.talks    = limits.post;
    w.settings = settings;
    return run_search(w, go);
}

} // namespace varox2

// ---- The engine behind the front ends' seam ------------------------------------------------

namespace {

using namespace varox2;

SearchProgress seam_progress() {
    return {main_thread->root_depth, main_thread->nodes};
}

int seam_table_size(int megabytes) {
    init();
    return resize_table(megabytes);
}

void nothing_to_do() {}

const EngineOption options[] = {
    {.name         = "MultiPV",
     .kind         = OptionKind::SPIN,
     .initial      = 1,
     .min          = 1,
     .max          = MAX_LINES,
     .set          = set_multipv,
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
    // The process's end gives the memory back.
    .free_table = nothing_to_do,
    // The table and the histories live from position to position until a new game: a
    // position seen before in the game or the analysis starts from what they hold.
    .position_set = nothing_to_do,
    .table_max_mb = TABLE_MAX_MB,
    .options      = options,
    .option_count = int(sizeof options / sizeof options[0]),
    .mate_search  = true,
};

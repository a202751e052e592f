// varox 2's engine: its search threads (one for now) and the calls a front end makes.
#include "searcher2/engine.h"
#include "searcher/engine.h"
#include "searcher/limits.h"
#include "searcher/report.h"
#include "searcher/timer.h"
#include "searcher2/search.h"
#include "searcher2/tt.h"

namespace varox2 {

namespace {
constexpr int DEFAULT_TABLE_MB = 16;

// The engine's search threads: one, searching on the Position of core/. Made by init().
Worker* main_thread = nullptr;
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

Result think(const Limits& limits, const Hooks& hooks) {
    return run_search(*main_thread, limits, hooks);
}

} // namespace varox2

// ---- The engine behind the front ends' seam ------------------------------------------------

namespace {

using namespace varox2;

// The front end's look at its interface is the search's poll.
bool poll_interface(void*) {
    return interface_check && interface_check();
}

void report_line(const Report& r, void*) {
    if (!limits.post || !report_printer)
        return;
    SearchReport report;
    report.depth      = r.depth;
    report.seldepth   = r.seldepth;
    report.score      = r.score;
    report.bound      = r.bound == SCORE_LOWER ? 1 : r.bound == SCORE_UPPER ? -1 : 0;
    report.nodes      = r.nodes;
    report.elapsed_ms = r.ms;
    report.pv_length  = r.pv_length < MAX_PLY ? r.pv_length : MAX_PLY;
    for (int i = 0; i < report.pv_length; ++i)
        report.pv[i] = r.pv[i];
    if (report.pv_length == 0)
        report.pv[0] = 0;
    report_printer(report);
}

// The limits record as varox 2's search takes it: a UCI "go", or the depth of a fixed-depth
// search (the bench, the tests) with no clock.
Limits go_limits() {
    Limits          l;
    const GoLimits& go = limits.go;
    if (!go.given) {
        l.depth = limits.depth;
        return l;
    }
    l.time        = go.time;
    l.increment   = go.increment;
    l.moves_to_go = go.moves_to_go;
    // 0 is "none" to the search: a given time of 0 is the smallest it can take.
    l.movetime = go.movetime < 0 ? 0 : go.movetime > 0 ? go.movetime : 1;
    l.depth    = go.depth;
    l.nodes    = go.nodes;
    l.infinite = go.infinite;
    l.ponder   = go.ponder;
    // Nothing limits the search: the faithful editions' default of two seconds a move.
    if (go.time < 0 && go.movetime < 0 && go.depth == 0 && go.nodes == 0 && !go.infinite)
        l.movetime = 2000;
    return l;
}

SearchResult seam_think() {
    const Hooks  hooks{poll_interface, report_line, nullptr};
    const Limits l = go_limits();
    const Result r = think(l, hooks);
    return {r.best, r.ponder, r.score, r.nodes, l.depth == 0 || r.depth < l.depth};
}

SearchProgress seam_progress() {
    return {main_thread->root_depth, main_thread->nodes};
}

int seam_table_size(int megabytes) {
    init();
    return resize_table(megabytes);
}

void nothing_to_do() {}

} // namespace

const Engine varox2_engine = {
    .think          = seam_think,
    .new_game       = varox2::new_game,
    .ponder_hit     = varox2::ponder_hit,
    .progress       = seam_progress,
    .set_table_size = seam_table_size,
    // The table takes its pages when it is sized and needs no upkeep between searches.
    .make_ready = nothing_to_do,
    // The process's end gives the memory back.
    .free_table = nothing_to_do,
};

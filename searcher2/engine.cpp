// varox 2's engine: its search threads (one for now) and the calls a front end makes.
#include "searcher2/engine.h"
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

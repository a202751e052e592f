// Time allocation. STUB: the search owner replaces this file.
#include "searcher/timer.h"
#include <chrono>

std::int64_t search_start = 0;
int          time_budget  = 2000;
bool         stop_search  = false;

std::int64_t current_tick() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
void allocate_time() {
    search_start = current_tick();
    stop_search  = false;
}

// Time allocation: one budget per search from the level, "st" and "time" settings.
#include "searcher/timer.h"
#include <chrono>
#include "searcher/limits.h"

std::int64_t search_start = 0;
int          time_budget  = 2000;
bool         stop_search  = false;
std::int64_t node_limit   = 0;
std::int64_t next_look    = LOOK_INTERVAL;
bool (*interface_check)() = nullptr;

std::int64_t current_tick() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The level's share of one move, before the cap. 64-bit, so that absurd levels cannot wrap.
static std::int64_t level_budget() {
    const std::int64_t base = std::int64_t(base_minutes) * 60000;
    if (moves_per_control == 0)
        return std::int64_t(increment_seconds) * 1000 + base / 100;
    const std::int64_t share = base / moves_per_control;
    if (!clock_given || moves_to_go <= 0)
        return share;
    std::int64_t e = std::int64_t(engine_clock) * 10 / moves_to_go;
    // More left per move than the control's share: the engine is ahead, so it may spend more.
    if (e > share)
        e = e * 3 / 2;
    return e;
}

bool look_at_clock(std::int64_t moves_made) {
    next_look = (moves_made | (LOOK_INTERVAL - 1)) + 1;
    if (node_limit > 0) {
        if (moves_made >= node_limit)
            return stop_search = true;
        if (node_limit < next_look)
            next_look = node_limit;
    }
    stop_search =
        current_tick() - search_start > time_budget || (interface_check && interface_check());
    return stop_search;
}

void allocate_time() {
    search_start = current_tick();
    stop_search  = false;
    // The search counts its moves from 0: the first look comes at the first interval's end,
    // or at the limit.
    next_look = node_limit > 0 && node_limit < LOOK_INTERVAL ? node_limit : LOOK_INTERVAL;
    if (move_budget_ms > 0) {
        time_budget = move_budget_ms;
        return;
    }
    if (fixed_move_time > 0) {
        // 64-bit: "st" takes any number a user types, and a day is as good as forever.
        const std::int64_t budget = std::int64_t(fixed_move_time) * 1000 - 100;
        time_budget               = budget > INT32_MAX ? INT32_MAX : int(budget);
        if (fixed_time_from_st)
            return;
    } else {
        const std::int64_t budget = level_budget();
        time_budget               = budget > INT32_MAX ? INT32_MAX : int(budget);
    }
    if (!clock_given)
        return;
    // Never more than a twentieth of what is left (the clock counts centiseconds): a game
    // with few moves per control or a sudden-death level then cannot run out of time. A
    // clock at zero or below has nothing left: the smallest budget.
    if (engine_clock <= 0)
        time_budget = 0;
    else if (time_budget > engine_clock / 2)
        time_budget = engine_clock / 2;
}

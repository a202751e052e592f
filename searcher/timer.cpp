// Time allocation: one budget per search from the limits record, by the rules of the protocol
// that filled it: the xboard level, "st" and "time" settings, or a UCI "go".
#include "searcher/timer.h"
#include <chrono>
#include "seam/limits.h"

std::int64_t search_start  = 0;
int          time_budget   = 2000;
bool         stop_search   = false;
std::int64_t node_limit    = 0;
std::int64_t next_look     = LOOK_INTERVAL;
int          ponder_budget = 0;
bool (*interface_check)()  = nullptr;

std::int64_t current_tick() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

namespace {

constexpr int NO_LIMIT = INT32_MAX;
// What the xboard engine plays with before any clock command: 2 seconds a move, less the
// 100 ms it keeps for the interface; a UCI "go" without any limit gets the same.
constexpr int DEFAULT_BUDGET_MS = 1900;

int clamp_budget(std::int64_t budget) {
    return budget < 1 ? 1 : budget > NO_LIMIT ? NO_LIMIT : int(budget);
}

// The level's share of one move, before the cap. 64-bit, so that absurd levels cannot wrap.
std::int64_t level_budget() {
    const std::int64_t base = std::int64_t(limits.base_minutes) * 60000;
    if (limits.moves_per_control == 0)
        return std::int64_t(limits.increment_seconds) * 1000 + base / 100;
    const std::int64_t share = base / limits.moves_per_control;
    if (!limits.clock_given || limits.moves_to_go <= 0)
        return share;
    std::int64_t e = std::int64_t(limits.engine_clock) * 10 / limits.moves_to_go;
    // More left per move than the control's share: the engine is ahead, so it may spend more.
    if (e > share)
        e = e * 3 / 2;
    return e;
}

// xboard: "st", the level, and the cap of the remaining clock.
int xboard_budget() {
    int budget;
    if (limits.fixed_move_time > 0) {
        // 64-bit: "st" takes any number a user types, and a day is as good as forever.
        const std::int64_t fixed = std::int64_t(limits.fixed_move_time) * 1000 - 100;
        budget                   = fixed > INT32_MAX ? INT32_MAX : int(fixed);
        if (limits.fixed_time_from_st)
            return budget;
    } else {
        const std::int64_t share = level_budget();
        budget                   = share > INT32_MAX ? INT32_MAX : int(share);
    }
    if (!limits.clock_given)
        return budget;
    // Never more than a twentieth of what is left (the clock counts centiseconds): a game
    // with few moves per control or a sudden-death level then cannot run out of time. A
    // clock at zero or below has nothing left: the smallest budget.
    if (limits.engine_clock <= 0)
        return 0;
    return budget > limits.engine_clock / 2 ? limits.engine_clock / 2 : budget;
}

// UCI's clock: the xboard engine's rules, with the time left standing in for the control's
// base time (UCI gives no other) and the cap of a twentieth of the time left.
int clock_budget(std::int64_t time, std::int64_t increment, std::int64_t moves_to_go) {
    if (time < 0)
        time = 0;
    if (increment < 0)
        increment = 0;
    // A control of moves_to_go moves gets its share; a game in one control gets the
    // increment and a hundredth of the time.
    std::int64_t budget = moves_to_go > 0 ? time / moves_to_go : increment + time / 100;
    if (budget > time / 20)
        budget = time / 20;
    return clamp_budget(budget);
}

// A fixed time a move keeps 100 ms for the interface, as "st" does, or half of a shorter one.
int movetime_budget(std::int64_t movetime) {
    if (movetime < 0)
        movetime = 0;
    const std::int64_t margin = movetime / 2 < 100 ? movetime / 2 : 100;
    return clamp_budget(movetime - margin);
}

// UCI: the clock of the side to move, a fixed time (the smaller of the two), or the xboard
// engine's default when the "go" set no limit at all. Infinite: none.
int go_budget(const GoLimits& go) {
    int budget = NO_LIMIT;
    if (go.time >= 0)
        budget = clock_budget(go.time, go.increment, go.moves_to_go);
    if (go.movetime >= 0 && movetime_budget(go.movetime) < budget)
        budget = movetime_budget(go.movetime);
    const bool limited = go.time >= 0 || go.movetime >= 0 || go.depth > 0 || go.nodes > 0;
    return limited || go.infinite ? budget : DEFAULT_BUDGET_MS;
}

} // namespace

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
    node_limit   = limits.go.given ? limits.go.nodes : 0;
    // The search counts its moves from 0: the first look comes at the first interval's end,
    // or at the limit.
    next_look = node_limit > 0 && node_limit < LOOK_INTERVAL ? node_limit : LOOK_INTERVAL;
    if (!limits.go.given) {
        time_budget = xboard_budget();
        return;
    }
    // A ponder search has no limit until its "ponderhit", when its budget starts.
    ponder_budget = go_budget(limits.go);
    time_budget   = limits.go.infinite || limits.go.ponder ? NO_LIMIT : ponder_budget;
}

void ponder_hit() {
    search_start = current_tick();
    time_budget  = ponder_budget;
}

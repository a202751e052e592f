// varox 2's time allocation.
#include "searcher2/time.h"
#include <algorithm>

namespace varox2 {

namespace {
// A clock without moves to go is shared out as if this many moves were left; in sudden death
// (no increment either) as if more were, since every move must leave time for the ones after
// it however long the game goes on.
constexpr std::int64_t HORIZON              = 25;
constexpr std::int64_t SUDDEN_DEATH_HORIZON = 40;
// The increment that soft spends of each move's increment, in quarters.
constexpr std::int64_t INCREMENT_QUARTERS = 3;
// Hard: at most this many times soft (in sudden death, less).
constexpr std::int64_t HARD_PER_SOFT              = 4;
constexpr std::int64_t SUDDEN_DEATH_HARD_PER_SOFT = 3;
// The overhead kept back is at most this part of the clock, so that a low clock still has
// time to share out.
constexpr std::int64_t OVERHEAD_SHARE = 3;

// Soft and hard for a clock of `time` ms (of which `overhead` is kept back).
TimeLimits clock_limits(const GoLimits& go, std::int64_t overhead) {
    const std::int64_t left         = go.time - std::min(overhead, go.time / OVERHEAD_SHARE);
    const std::int64_t inc          = std::max<std::int64_t>(go.increment, 0);
    const bool         sudden_death = go.moves_to_go == 0 && inc == 0;
    const std::int64_t horizon      = go.moves_to_go > 0
                                          ? std::min<std::int64_t>(go.moves_to_go, HORIZON)
                                      : sudden_death ? SUDDEN_DEATH_HORIZON
                                                     : HORIZON;
    std::int64_t       soft         = left / horizon + inc * INCREMENT_QUARTERS / 4;
    // A quarter of what is left at most, but more when the control ends within a few moves:
    // up to three quarters for its last move.
    const std::int64_t cap = std::clamp<std::int64_t>(left * 2 / horizon, left / 4, left * 3 / 4);
    const std::int64_t hard =
        std::min(soft * (sudden_death ? SUDDEN_DEATH_HARD_PER_SOFT : HARD_PER_SOFT), cap);
    soft = std::min(soft, hard);
    return {true, soft, hard, false};
}

} // namespace

TimeLimits plan_time(const GoLimits& go, std::int64_t overhead) {
    TimeLimits t;
    if (!go.given || go.infinite)
        return t;
    const bool limited = go.time >= 0 || go.movetime >= 0 || go.depth > 0 || go.nodes > 0 ||
                         go.mate > 0 || go.soft_nodes > 0;
    if (go.time >= 0)
        t = clock_limits(go, overhead);
    // A given time of 0 is the least there is; none at all is the default.
    const std::int64_t movetime = go.movetime >= 0 ? std::max<std::int64_t>(go.movetime, 1)
                                  : limited        ? 0
                                                   : DEFAULT_MOVE_MS;
    if (movetime > 0) {
        const std::int64_t margin = std::min(overhead / 2, movetime / 4);
        const std::int64_t fixed  = std::max<std::int64_t>(movetime - margin, 1);
        if (!t.timed || fixed < t.hard)
            t = {true, fixed, fixed, true};
    }
    return t;
}

double soft_scale(int stable, double changes, int drop) {
    // A best move that has stood for several iterations is unlikely to change now.
    double scale = std::max(0.5, 1.2 - 0.1 * stable);
    scale *= 1.0 + 0.5 * std::min(changes, 3.0);
    if (drop > 0)
        scale *= 1.0 + std::min(drop, 100) / 200.0;
    return std::clamp(scale, 0.4, 2.5);
}

} // namespace varox2

// varox 2's time allocation.
#include "searcher2/time.h"
#include <algorithm>

namespace varox2 {

namespace {
// A clock without moves to go is shared out as if this many moves were left.
constexpr std::int64_t HORIZON = 25;
// The increment that soft spends of each move's increment, in quarters.
constexpr std::int64_t INCREMENT_QUARTERS = 3;
// Hard: at most this many times soft.
constexpr std::int64_t HARD_PER_SOFT = 4;

// Soft and hard for a clock of `time` ms (of which `overhead` is kept back).
TimeLimits clock_limits(const GoLimits& go, std::int64_t overhead) {
    const std::int64_t left = std::max<std::int64_t>(go.time - overhead, 1);
    const std::int64_t horizon =
        go.moves_to_go > 0 ? std::min<std::int64_t>(go.moves_to_go, HORIZON) : HORIZON;
    const std::int64_t inc  = std::max<std::int64_t>(go.increment, 0);
    std::int64_t       soft = left / horizon + inc * INCREMENT_QUARTERS / 4;
    // A quarter of what is left at most, but more when the control ends within a few moves:
    // up to three quarters for its last move.
    const std::int64_t cap  = std::clamp<std::int64_t>(left * 2 / horizon, left / 4, left * 3 / 4);
    const std::int64_t hard = std::max<std::int64_t>(std::min(soft * HARD_PER_SOFT, cap), 1);
    soft                    = std::max<std::int64_t>(std::min(soft, hard), 1);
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

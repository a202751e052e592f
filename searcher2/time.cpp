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
} // namespace

TimeLimits plan_time(const Limits& limits) {
    TimeLimits t;
    if (limits.infinite)
        return t;
    std::int64_t soft = INT64_MAX, hard = INT64_MAX;
    if (limits.time >= 0) {
        const std::int64_t left = std::max<std::int64_t>(limits.time - MOVE_OVERHEAD_MS, 1);
        const std::int64_t horizon =
            limits.moves_to_go > 0 ? std::min<std::int64_t>(limits.moves_to_go, HORIZON) : HORIZON;
        const std::int64_t inc = std::max<std::int64_t>(limits.increment, 0);
        soft                   = left / horizon + inc * INCREMENT_QUARTERS / 4;
        // A quarter of what is left at most, but more when the control ends within a few
        // moves: up to three quarters for its last move.
        const std::int64_t cap =
            std::clamp<std::int64_t>(left * 2 / horizon, left / 4, left * 3 / 4);
        hard = std::min(soft * HARD_PER_SOFT, cap);
        soft = std::min(soft, hard);
    }
    if (limits.movetime > 0) {
        const std::int64_t margin = std::min(MOVE_OVERHEAD_MS / 2, limits.movetime / 4);
        const std::int64_t fixed  = std::max<std::int64_t>(limits.movetime - margin, 1);
        if (fixed < hard) {
            hard    = fixed;
            soft    = fixed;
            t.fixed = true;
        }
    }
    if (hard == INT64_MAX)
        return t;
    t.timed = true;
    t.soft  = std::max<std::int64_t>(soft, 1);
    t.hard  = std::max<std::int64_t>(hard, 1);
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

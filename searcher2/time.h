// varox 2's time allocation: a go's limits become a soft and a hard limit for one move.
#pragma once
#include <cstdint>
#include "seam/limits.h"

namespace varox2 {

// Milliseconds from the start of the search. No new iteration starts past soft (scaled by
// how settled the search is); the search stops at hard, whatever it is doing, once its first
// iteration is done. A limit of 0 leaves that first iteration alone.
struct TimeLimits {
    bool         timed = false; // false: only depth, nodes, mate or the poll end the search
    std::int64_t soft  = 0;
    std::int64_t hard  = 0;
    bool         fixed = false; // movetime: the time is spent whatever the search finds
};

// The time kept back from every clock for the interface and the pipes, unless the clock
// itself runs that low.
inline constexpr std::int64_t MOVE_OVERHEAD_MS = 40;
// A go without any limit searches this long, as the faithful editions do.
inline constexpr std::int64_t DEFAULT_MOVE_MS = 2000;

// The limits of one move; `overhead` is kept back from the clock.
TimeLimits plan_time(const GoLimits& limits, std::int64_t overhead = MOVE_OVERHEAD_MS);

// The factor on soft for the next iteration: below 1 when the best move has stood for
// `stable` iterations, above 1 after `changes` (decayed count of) best-move changes or a
// score `drop` in centipawns.
double soft_scale(int stable, double changes, int drop);

} // namespace varox2

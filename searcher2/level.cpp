// Strength levels.
#include "searcher2/level.h"
#include <algorithm>
#include <cmath>

namespace varox2 {

namespace {
// The nodes of the lowest level, doubled this many times across the range of levels.
constexpr double LOWEST_NODES = 64;
constexpr double DOUBLINGS    = 12;
// The margin of the lowest level: below a minor piece, so that no level gives one away for
// nothing; it shrinks to none at the top.
constexpr double LOWEST_MARGIN = 150;
constexpr int    LOWEST_LINES  = 6;
constexpr int    HIGHEST_LINES = 3;
} // namespace

Level level_of(int elo) {
    const double t = double(std::clamp(elo, LEVEL_MIN_ELO, LEVEL_MAX_ELO) - LEVEL_MIN_ELO) /
                     double(LEVEL_MAX_ELO - LEVEL_MIN_ELO);
    Level level;
    level.nodes  = std::int64_t(LOWEST_NODES * std::exp2(DOUBLINGS * t));
    level.lines  = int(std::lround(LOWEST_LINES - (LOWEST_LINES - HIGHEST_LINES) * t));
    level.margin = int(std::lround(LOWEST_MARGIN * std::pow(1 - t, 1.5)));
    return level;
}

int choose_move(const RootMove* moves, int count, int margin, std::uint64_t random) {
    // Weights fall by e for every third of the margin below the best; the moves outside the
    // margin have none.
    const int    best = moves[0].score;
    const double unit = std::max(margin / 3.0, 1.0);
    double       weight[MAX_MOVES];
    double       total = 0;
    int          n     = 0;
    for (; n < count && best - moves[n].score <= margin; ++n)
        total += weight[n] = std::exp(-(best - moves[n].score) / unit);
    double pick = double(random >> 11) * 0x1p-53 * total;
    for (int i = 0; i < n; ++i)
        if ((pick -= weight[i]) < 0)
            return i;
    return 0;
}

} // namespace varox2

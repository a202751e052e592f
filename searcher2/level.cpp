// Strength levels.
#include "searcher2/level.h"
#include <algorithm>
#include <cmath>
#include <iterator>

namespace varox2 {

namespace {
// The nodes a move at some levels, measured by games against stockfish at the same UCI_Elo
// (10 s + 0.1 s); between them the nodes grow geometrically. Stockfish's levels strengthen
// fastest near the top, and so do these nodes; at the highest level the clock, not the nodes,
// ends the search.
struct Anchor {
    int    elo;
    double nodes;
};
constexpr Anchor ANCHORS[] = {
    {LEVEL_MIN_ELO, 1000}, {1500, 3000}, {1800, 7000}, {2100, 250000}, {LEVEL_MAX_ELO, 4000000},
};
// The margin of the lowest level, below a minor piece so that no level gives one away for
// nothing; it shrinks to none at the top. The lines compared shrink with it.
constexpr double LOWEST_MARGIN = 80;
constexpr int    LOWEST_LINES  = 4;
constexpr int    HIGHEST_LINES = 2;

double nodes_at(int elo) {
    const Anchor* hi = std::upper_bound(std::begin(ANCHORS) + 1, std::end(ANCHORS) - 1, elo,
                                        [](int e, const Anchor& a) { return e <= a.elo; });
    const Anchor* lo = hi - 1;
    const double  f  = double(elo - lo->elo) / double(hi->elo - lo->elo);
    return lo->nodes * std::pow(hi->nodes / lo->nodes, f);
}
} // namespace

Level level_of(int elo) {
    elo            = std::clamp(elo, LEVEL_MIN_ELO, LEVEL_MAX_ELO);
    const double t = double(elo - LEVEL_MIN_ELO) / double(LEVEL_MAX_ELO - LEVEL_MIN_ELO);
    Level        level;
    level.nodes  = std::int64_t(nodes_at(elo));
    level.margin = int(std::lround(LOWEST_MARGIN * std::pow(1 - t, 1.5)));
    level.lines =
        level.margin > 0 ? int(std::lround(LOWEST_LINES - (LOWEST_LINES - HIGHEST_LINES) * t)) : 1;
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

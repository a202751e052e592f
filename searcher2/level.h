// Strength levels (UCI_LimitStrength, UCI_Elo): what a level searches and how it chooses its
// move among the best ones, so that people can play varox 2 at their own strength.
#pragma once
#include <cstdint>
#include "searcher2/worker.h"

namespace varox2 {

// The levels a user can ask for, in the Elo of the UCI_Elo option (calibrated against Debian's
// stockfish at the same UCI_Elo at 10 s + 0.1 s, see README). The highest is full strength on
// one thread, with a clock: where stockfish's label meets varox 2 at its best.
inline constexpr int LEVEL_MIN_ELO = 1320;
inline constexpr int LEVEL_MAX_ELO = 2400;

// What a level searches: the nodes of a move (iterations start until this many), the lines it
// compares, and how far below the best a move it may choose may score (centipawns).
struct Level {
    std::int64_t nodes;
    int          lines;
    int          margin;
};
Level level_of(int elo);

// The index among the first `count` root moves (best first, each with its score) of the move
// a level with `margin` plays: one within the margin of the best, the better the likelier,
// drawn with `random` (uniform over 64 bits). Never a move further below.
int choose_move(const RootMove* moves, int count, int margin, std::uint64_t random);

} // namespace varox2

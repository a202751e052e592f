// varox 2's chances of a win, a draw and a loss from a score and the material on the board (the
// UCI_ShowWDL figures): a model fitted to the results of varox 2's own games. varox-fit-wdl
// (tools/fit_wdl.cpp) fits it and writes the fitted numbers, searcher2/wdl_model.cpp.
#pragma once
#include "core/position.h"

namespace varox2 {

// The chance of a win at a score s (centipawns, for the side to move) is
// 1 / (1 + exp((centre - s) / width)), of a loss 1 / (1 + exp((centre + s) / width)), of a draw
// the rest. Centre and width are cubics of x = (m - 40) / 40, where m is the material of both
// sides (pawns 1, knights and bishops 3, rooks 5, queens 9), held within the bounds below.
struct WdlModel {
    double centre[4]; // [k] -> the coefficient of x^k
    double width[4];
};
inline constexpr int WDL_MATERIAL_MIN = 4;
inline constexpr int WDL_MATERIAL_MAX = 78;

// The fitted model (searcher2/wdl_model.cpp).
extern const WdlModel wdl_model;

struct WdlChances {
    double win, draw, loss;
};
WdlChances wdl_chances(const WdlModel& model, int score, int material);

// The chances in per mille, adding up to 1000, from the fitted model. A mate or a result of the
// endgame tables (a score beyond the evaluations, searcher2/syzygy.h) is certain.
void wdl_per_mille(int score, int material, int out[3]);

// The material of the current Position, as the model counts it.
inline int wdl_material() {
    const auto both = [](int type) {
        return piece_count[WHITE | type] + piece_count[BLACK | type];
    };
    return both(PAWN) + 3 * (both(KNIGHT) + both(BISHOP)) + 5 * both(ROOK) + 9 * both(QUEEN);
}

} // namespace varox2

// varox 2's chances of a win, a draw and a loss: the model's two logistic curves, and the
// rounding to per mille.
#include "searcher2/wdl.h"
#include <algorithm>
#include <cmath>
#include "searcher2/tt.h"

namespace varox2 {

WdlChances wdl_chances(const WdlModel& model, int score, int material) {
    const double x     = (std::clamp(material, WDL_MATERIAL_MIN, WDL_MATERIAL_MAX) - 40) / 40.0;
    const auto   cubic = [x](const double* c) { return ((c[3] * x + c[2]) * x + c[1]) * x + c[0]; };
    const double centre = cubic(model.centre);
    const double width  = std::max(cubic(model.width), 1.0);
    const double win    = 1 / (1 + std::exp((centre - score) / width));
    const double loss   = 1 / (1 + std::exp((centre + score) / width));
    return {win, std::max(1 - win - loss, 0.0), loss};
}

void wdl_per_mille(int score, int material, int out[3]) {
    if (score >= DISTANCE_BOUND || score <= -DISTANCE_BOUND) {
        out[0] = score > 0 ? 1000 : 0;
        out[1] = 0;
        out[2] = 1000 - out[0];
        return;
    }
    const WdlChances c = wdl_chances(wdl_model, score, material);
    out[0]             = int(std::lround(1000 * c.win));
    out[2]             = std::min(int(std::lround(1000 * c.loss)), 1000 - out[0]);
    out[1]             = 1000 - out[0] - out[2];
}

} // namespace varox2

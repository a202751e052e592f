// varox 2's model of the chances of a win, a draw and a loss (searcher2/wdl.h): the
// coefficients of its centre and width, x^0 first.
// Generated: varox-fit-wdl (tools/fit_wdl.cpp) fits them to the results of varox 2's games
// and writes this file; run it again rather than edit the numbers. This one was made by
//   varox-fit-wdl --lines 140000 --check-lines 15000 data/gen2/g2-n1000-s1001.txt
//       data/gen2/g2-n1000-s1002.txt
// The data: the first 155,000 lines of each file (140,000 fitted, the next 15,000 held out for the
// calibration) of two runs of varox2 datagen nodes 1000 threads 1 network 1, seeds 1001 and 1002,
// by the varox2 of commit 13fe98e (the network's build), read while the runs went on.
// Fitted to 280000 positions: mean negative log-likelihood of their results 0.64512.
#include "searcher2/wdl.h"

namespace varox2 {

const WdlModel wdl_model = {
    .centre = {91.181, -70.340, 172.939, -141.176},
    .width  = {117.440, 36.982, -1.561, -17.640},
};

} // namespace varox2

// varox-tune's parts, shared with its tests: labelled positions resolved to quiet leaves and kept
// as sparse counts of the evaluation's terms, the error of a sigmoid of the evaluation against
// the games' results, the fit of the sigmoid's scale and of every weight (Adam, on threads,
// deterministic), and the writer of searcher2/eval_weights.cpp.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>
#include "searcher2/eval.h"
#include "searcher2/eval_weights.h"
#include "searcher2/worker.h"

namespace tune {

// ---- The weights as one list ---------------------------------------------------------------

// A term of VAROX2_EVAL_TERMS: its name, its entries' place in the flat list of weights and
// their number (1 for a scalar).
struct Term {
    const char* name;
    int         first;
    int         entries;
    bool        table;
};
// The terms in the order of VAROX2_EVAL_TERMS.
const std::vector<Term>& terms();
// The number of weights (Scores) of the evaluation: the entries of every term.
int weight_count();

// Parameters: two per weight, [2 * i] its middle-game and [2 * i + 1] its end-game value.
using Parameters = std::vector<double>;
Parameters          parameters_of(const varox2::EvalWeights& weights);
varox2::EvalWeights rounded_weights(const Parameters& parameters);

// ---- Labelled positions as term counts ---------------------------------------------------

// A non-zero count of a position's trace: the weight's index in the flat list and its count,
// White's less Black's.
struct Entry {
    std::uint16_t index;
    std::int16_t  count;
};

// A position for the fit: from White's view, the evaluation is
// mg_share * (sum of middle-game weight * count) + eg_share * (the same of the end game).
struct Sample {
    float         result;   // 1, 0.5 or 0
    float         score;    // of the search that played the game, in centipawns
    float         target;   // what the sigmoid of the evaluation should come near
    float         mg_share; // phase / PHASE_MAX
    float         eg_share; // (PHASE_MAX - phase) / PHASE_MAX * scale / SCALE_NORMAL
    std::uint32_t end;      // one past its last entry in DataSet::entries
};

struct DataSet {
    std::vector<Sample> samples;
    std::vector<Entry>  entries;        // the samples' entries, in the samples' order
    std::int64_t        lines      = 0; // read
    std::int64_t        unreadable = 0; // not a line "FEN | score | result", or a refused FEN
    std::int64_t        mated      = 0; // whose quiescence search ends in a mate: no quiet leaf
    std::int64_t        mismatched = 0; // whose traced leaf did not score as the engine does

    std::uint32_t begin_of(std::size_t i) const { return i ? samples[i - 1].end : 0; }
};

// The quiet position a labelled one stands for: the end of the principal variation of a
// quiescence search (stand pat, the captures that do not lose material; every evasion in
// check), and the trace of its evaluation.
struct Leaf {
    bool              quiet;    // false when the line ends in a mate
    int               score;    // of the quiescence search, for the side to move at the root
    int               plies;    // from the root to the leaf
    int               engine;   // the engine's evaluate at the leaf, for its side to move
    varox2::EvalTrace trace;    // of the leaf
    Move              line[32]; // the moves to the leaf
};

// Resolves this thread's position (set up beforehand) to its quiet leaf; the board is as
// before afterwards.
Leaf resolve(varox2::Worker& w);

// Reads "FEN | score | result" lines from the files (all of them, or the first `limit` with
// limit > 0) and resolves each on `threads` threads, each a fixed share of the lines, so that
// the data set is the same on any number of threads. Throws std::runtime_error for a file it
// cannot read.
DataSet load_data(const std::vector<std::string>& files, int threads, std::int64_t limit = 0);
// Loads lines given as text, as load_data does.
DataSet load_lines(const std::vector<std::string>& lines, int threads);

// The evaluation from White's view of sample i with the parameters.
double evaluation(const DataSet& data, std::size_t i, const Parameters& parameters);

// ---- The fit -----------------------------------------------------------------------------

// The prediction of a White score: 1 / (1 + 10^(-k * score / 400)).
double sigmoid(double k, double score);

// The mean squared error between the sigmoid of the evaluation and each sample's target
// (or its result with `of_result`) over samples [first, last).
double mean_error(const DataSet& data, std::size_t first, std::size_t last,
                  const Parameters& parameters, double k, int threads, bool of_result = false);

// The k that makes the starting evaluation's sigmoid nearest the results (a line search).
double fit_k(const DataSet& data, const Parameters& parameters, int threads);

// How many of the samples, the last ones, the fit holds out with the share `share`. The data
// generator writes a game's positions together, so that these are whole games but the first.
std::size_t held_out_count(std::size_t samples, double share);

struct Settings {
    int           epochs       = 300;
    std::uint64_t seed         = 1; // orders the samples: the held-out share and the batches
    int           threads      = 2;
    std::size_t   batch        = 0;   // samples per step of Adam; 0: all of them
    double        rate         = 1.0; // Adam's step, in centipawns
    double        decay        = 1.0; // the step is multiplied by this after each epoch
    double        score_weight = 0;   // share of the search's score in the target
    double        hold_out     = 0;   // share of the samples kept out of the fit to measure it
    // Error added for each parameter 100 centipawns away from its starting value, in the
    // error's units: holds the weights that few samples count near their start.
    double prior = 0;
    // Keep the tables of 64 squares symmetric from file to file (a and h, b and g, ...).
    bool mirror = false;
};

// What one epoch of the fit measured.
struct EpochReport {
    int    epoch;
    double train;    // mean error over the epoch's batches, each before its step
    double held_out; // after the epoch, on the held-out samples (0 without)
    double seconds;  // since the fit began
};

// Sets the samples' targets from k and the settings, puts the ones it fits in the order the random
// seed gives, and fits every parameter by Adam, full-batch or in mini-batches, reporting each
// epoch. The same data, settings and starting parameters give the same result on any number of
// threads, byte for byte: the batches are cut into a fixed number of parts whose gradients
// are added in a fixed order.
Parameters fit(DataSet& data, const Parameters& start, double k, const Settings& settings,
               const std::function<void(const EpochReport&)>& report);

// ---- The generated file ------------------------------------------------------------------

// searcher2/eval_weights.cpp for the weights, with the comment lines `made_by` (each written
// behind "// ", wrapped at 100 columns) naming how they were made.
std::string weights_source(const varox2::EvalWeights&      weights,
                           const std::vector<std::string>& made_by);

} // namespace tune

// The network trainer's parts: the packed training positions and their text form, the network
// in floating point with its evaluation, the training of one batch on several threads, and the
// quantised network file the engine reads. The network's shape is searcher2/nnue_shape.h's, the
// engine's. Used by varox-train (tools/train.cpp) and by the tests, which hold the engine's
// quantised evaluation against the evaluation here. Errors are thrown as std::runtime_error.
#pragma once
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace train {

// One training position in 32 bytes.
struct PackedPosition {
    std::uint64_t occupied;  // the squares with a man, bit 0 = a1
    std::uint8_t  codes[16]; // the men's PieceCodes in square order, two a byte, low nibble first
    std::int16_t  score;     // centipawns, White's view
    std::uint8_t  result;    // 2: White won, 1: a draw, 0: Black won
    std::uint8_t  side;      // the side to move, WHITE or BLACK
    std::uint8_t  unused[4];
};
static_assert(sizeof(PackedPosition) == 32);

// Reads one line of the data format: "FEN | score | result", the score in centipawns and the
// result (1.0, 0.5, 0.0) from White's view. Throws on a malformed line.
PackedPosition parse_position(const std::string& line);
// The FEN's board and side to move as a PackedPosition with score and result 0.
PackedPosition parse_fen(const std::string& fen);

// Empty when p is a position the trainer can learn from: 2 to 32 men, each of a kind, one king a
// side, a side to move, a result and a score in range; otherwise a phrase saying what is wrong.
std::string position_fault(const PackedPosition& p);

// Reads positions from a data file: the text format, or the packed form that write_packed writes
// (told apart by the packed form's first bytes). A record that position_fault finds wrong
// refuses the file with its number (the line's in the text, counted from 1).
std::vector<PackedPosition> read_positions(const std::string& path);
void write_packed(const std::string& path, const std::vector<PackedPosition>& positions);

// The inputs of a position for the view of WHITE and of BLACK (nnue_shape.h's nnue_input);
// returns their number (at most 32).
int position_inputs(const PackedPosition& p, int* white_view, int* black_view);
// The number of men of a position.
int position_men(const PackedPosition& p);

// The network in floating point: every parameter in one array, in the order of the network file.
struct FloatNetwork {
    int                hidden  = 0;
    int                buckets = 0;
    std::vector<float> params;

    FloatNetwork(int hidden_size, int bucket_count);
    float*       feature_weights() { return params.data(); } // [input][hidden]
    float*       feature_bias() { return feature_weights() + 768 * hidden; }
    float*       output_weights() { return feature_bias() + hidden; } // [bucket][2][hidden]
    float*       output_bias() { return output_weights() + 2 * hidden * buckets; } // [bucket]
    const float* feature_weights() const { return params.data(); }
    const float* feature_bias() const { return feature_weights() + 768 * hidden; }
    const float* output_weights() const { return feature_bias() + hidden; }
    const float* output_bias() const { return output_weights() + 2 * hidden * buckets; }
    // The bucket whose output evaluates p.
    int bucket(const PackedPosition& p) const;
};
// Small random weights, zero biases.
void randomise(FloatNetwork& net, std::mt19937_64& rng);
// Every parameter lies within [-WEIGHT_LIMIT, WEIGHT_LIMIT] after each step of training, so
// that the quantised weights fit the engine's 16-bit arithmetic.
inline constexpr float WEIGHT_LIMIT = 1.98f;

// The network's evaluation of p in centipawns, for the side to move.
float evaluate_cp(const FloatNetwork& net, const PackedPosition& p);

// The network file (searcher2/nnue_shape.h): the weights rounded to the engine's fixed point.
std::vector<unsigned char> quantise(const FloatNetwork& net);
void                       write_network(const std::string& path, const FloatNetwork& net);

// Training: what the loss compares and how the steps go.
struct TrainSettings {
    double lambda        = 0.5;   // weight of the game result in the target; the rest the score's
    double sigmoid_scale = 400;   // centipawns: a score s counts as a win chance sigmoid(s / it)
    double beta1         = 0.9;   // Adam
    double beta2         = 0.999; // Adam
    double epsilon       = 1e-8;  // Adam
    int    threads       = 2;
};

// Adam's state and the gradient buffers. A batch is cut into GRADIENT_SLICES fixed slices,
// each summed in order into a buffer of its own by whichever thread takes it; the buffers are
// then added in slice order. The result depends on the data, the order and the settings, not on
// the number of threads.
inline constexpr int GRADIENT_SLICES = 4;
class Trainer {
  public:
    Trainer(FloatNetwork& net, const TrainSettings& settings);
    // One Adam step at learning rate lr on the batch; returns the batch's mean loss.
    double step(const PackedPosition* batch, int count, double lr);
    // The mean loss over the positions, without training.
    double loss(const PackedPosition* positions, std::size_t count) const;

  private:
    FloatNetwork&                   net_;
    TrainSettings                   settings_;
    std::vector<float>              moment1_, moment2_;
    std::vector<std::vector<float>> gradients_; // [slice][parameter]
    long long                       steps_ = 0;
};

} // namespace train

// varox 2's network evaluation: the network in use (the built-in one or one loaded from a
// file), the accumulators that follow the moves of a line, and the evaluation from an
// accumulator. The network's shape and file format are searcher2/nnue_shape.h's, which the
// trainer shares. The network in use is written only by load_network and load_network_bytes (and
// by the start-up copy of the built-in network), never during a search.
#pragma once
#include <cstddef>
#include <cstdint>
#include "core/position.h"
#include "core/types.h"
#include "searcher2/nnue_shape.h"

namespace varox2 {

// A network's weights as the file lays them out, with NNUE_BUCKETS output buckets (a file of
// one bucket fills every bucket with its output).
struct alignas(64) Network {
    std::int16_t feature_weights[NNUE_INPUTS][NNUE_HIDDEN]; // [input] -> one column per neuron
    std::int16_t feature_bias[NNUE_HIDDEN];
    std::int16_t output_weights[NNUE_BUCKETS][2][NNUE_HIDDEN]; // [bucket][us, them][neuron]
    std::int32_t output_bias[NNUE_BUCKETS];
};
inline constexpr std::size_t NNUE_WEIGHT_BYTES = nnue_weight_bytes(NNUE_HIDDEN, NNUE_BUCKETS);
// The largest network file this program takes.
inline constexpr std::size_t NNUE_FILE_BYTES = NNUE_HEADER_BYTES + NNUE_WEIGHT_BYTES;

// The evaluation of a few fixed positions of even material, one for each bucket, must lie within
// this many centipawns for a network to be taken: a network that calls an even game won for
// either side to move (an absurd output bias, say) would make the search swing by its side to
// move from one depth to the next.
inline constexpr int NNUE_SANE_EVAL = 2000;

// The network in use.
extern Network nnue_network;

// Makes the network in the file at `path` the one in use. On failure keeps the network in use,
// sets *error (when error is not null) to a sentence saying why, and returns false.
bool load_network(const char* path, const char** error);
// The same for a network file's bytes in memory.
bool load_network_bytes(const unsigned char* bytes, std::size_t n, const char** error);
// Makes the network compiled into the program the one in use again.
void use_builtin_network();
// The bytes of the network file compiled into the program, and their number.
const unsigned char* builtin_network_bytes();
std::size_t          builtin_network_size();

// The hidden layer's input for both views: [WHITE's view][BLACK's view].
struct alignas(64) Accumulator {
    std::int16_t values[2][NNUE_HIDDEN];
};

// Sets both views of acc from the current Position (core/position.h). Each view is filled on
// its own; with these inputs (no king squares among them) no move changes a view wholesale, so
// the search refreshes only at the root.
void nnue_refresh(Accumulator& acc);
// Sets child to parent after the move m, from the move word alone.
void nnue_update(const Accumulator& parent, Accumulator& child, Move m);
// The evaluation of the position of acc, in centipawns, for `side` (WHITE or BLACK) to move,
// read from the output of `bucket` (nnue_position_bucket() for the position of acc).
int nnue_evaluate(const Accumulator& acc, int side, int bucket);
// The output bucket of the current Position.
inline int nnue_position_bucket() {
    return nnue_bucket(count_men(piece_sets[WHITE] | piece_sets[BLACK]));
}

// A search thread's accumulators along its line, updated only when an evaluation asks: a move
// is written down at push time and the accumulators after it are computed from the last one
// known, so that nodes cut off before their evaluation cost nothing.
//   nnue_reset(stack);           // at the root, from the Position
//   nnue_push(stack, m);         // beside make_move; nnue_push(stack, 0) beside make_null_move
//   nnue_evaluate(stack, side);  // the position on top
//   nnue_pop(stack);             // beside unmake_move and unmake_null_move
// It holds the root and a line of up to MAX_LINE + 1 moves (about 130 KB: keep it in the
// thread's heap-allocated state, not on the stack).
struct AccumulatorStack {
    Accumulator entries[MAX_LINE + 2];
    Move        moves[MAX_LINE + 2]; // [k] -> the move from entry k - 1 to entry k; 0: a null move
    int         top;                 // the entry of the current position
    int         computed;            // entries 0..computed hold their values
};
void        nnue_reset(AccumulatorStack& stack);
inline void nnue_push(AccumulatorStack& stack, Move m) {
    stack.moves[++stack.top] = m;
}
inline void nnue_pop(AccumulatorStack& stack) {
    if (stack.computed == stack.top)
        --stack.computed;
    --stack.top;
}
// The accumulator of the position on top, brought up to date.
const Accumulator& nnue_current(AccumulatorStack& stack);
inline int         nnue_evaluate(AccumulatorStack& stack, int side) {
            return nnue_evaluate(nnue_current(stack), side, nnue_position_bucket());
}

// The kernels the build uses: AVX2 where the build has it, unless VAROX_NNUE_PORTABLE (a build
// setting, to measure them) asks for the portable ones.
#if defined(__AVX2__) && !defined(VAROX_NNUE_PORTABLE)
#define VAROX_NNUE_AVX2 1
inline constexpr const char* NNUE_KERNELS = "AVX2";
#else
inline constexpr const char* NNUE_KERNELS = "portable";
#endif

// The portable versions of the three kernels, which the build uses where it has no AVX2; always
// compiled, so that the tests can hold the two paths against each other.
namespace nnue_portable {
void refresh(Accumulator& acc);
void update(const Accumulator& parent, Accumulator& child, Move m);
int  evaluate(const Accumulator& acc, int side, int bucket);
} // namespace nnue_portable

} // namespace varox2

// varox 2's network evaluation: the network's layout and file format, the network in use (the
// built-in one or one loaded from a file), the accumulators that follow the moves of a line, and
// the evaluation from an accumulator. The network in use is written only by load_network and
// load_network_bytes (and by the start-up copy of the built-in network), never during a search.
//
// The network: 768 inputs (colour x piece kind x square), seen from each side; a hidden layer of
// NNUE_HIDDEN neurons whose weights are shared by the two sides; SCReLU (the square of the value
// clipped to [0, 1]); one output. The accumulator of a side holds the hidden layer's input for
// that side's view: for White the board as it is, for Black the board mirrored top to bottom
// with the colours swapped, so that each side sees its own men as "ours" moving up the board.
// The output layer reads the side to move's half first, then the other's.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include "core/types.h"

namespace varox2 {

// Hidden neurons: a multiple of 16 (one AVX2 register of int16). A network file of another size
// is refused.
#ifndef VAROX_NNUE_HIDDEN
#define VAROX_NNUE_HIDDEN 256
#endif
inline constexpr int NNUE_HIDDEN = VAROX_NNUE_HIDDEN;
inline constexpr int NNUE_INPUTS = 768;
static_assert(NNUE_HIDDEN % 16 == 0);

// Quantisation: the feature transformer's weights and biases are round(w * NNUE_QA), the output
// weights round(w * NNUE_QB), the output bias round(b * NNUE_QA * NNUE_QB); the network's output
// times NNUE_SCALE is the evaluation in centipawns.
inline constexpr int NNUE_QA    = 255;
inline constexpr int NNUE_QB    = 64;
inline constexpr int NNUE_SCALE = 400;
// The largest output weight the evaluation takes: a clipped activation (at most NNUE_QA) times
// an output weight must fit in 16 bits, the width the vector path multiplies in.
inline constexpr int NNUE_MAX_OUTPUT_WEIGHT = 127;

// The network file: a header of NNUE_HEADER_BYTES, then the weights as the Network below lays
// them out, little-endian, nothing after them. Header fields, each a little-endian uint32:
// magic, version, inputs, hidden size, activation, QA, QB, scale, weight bytes, CRC-32 of the
// weight bytes; zeros to the header's end.
inline constexpr std::uint32_t NNUE_MAGIC            = 0x4E4E5856; // "VXNN"
inline constexpr std::uint32_t NNUE_VERSION          = 1;
inline constexpr std::uint32_t NNUE_ACTIVATION_SCREL = 1;
inline constexpr std::size_t   NNUE_HEADER_BYTES     = 64;

// A network's weights; the file's weight bytes are this struct's bytes.
struct alignas(64) Network {
    std::int16_t feature_weights[NNUE_INPUTS][NNUE_HIDDEN]; // [input] -> one column per neuron
    std::int16_t feature_bias[NNUE_HIDDEN];
    std::int16_t output_weights[2][NNUE_HIDDEN]; // [0] the side to move's half, [1] the other's
    std::int32_t output_bias;
};
inline constexpr std::size_t NNUE_WEIGHT_BYTES =
    sizeof(std::int16_t) * (NNUE_INPUTS * NNUE_HIDDEN + 3 * NNUE_HIDDEN) + sizeof(std::int32_t);
inline constexpr std::size_t NNUE_FILE_BYTES = NNUE_HEADER_BYTES + NNUE_WEIGHT_BYTES;

// The network in use.
extern Network nnue_network;

// The input index of the man `code` (a PieceCode) on `sq`, for the view of `view` (WHITE or
// BLACK): [ours or theirs][kind: pawn, knight, bishop, rook, queen, king][square].
inline constexpr int NNUE_KIND_INDEX[8] = {0, 0, 5, 1, 0, 2, 3, 4}; // [code & TYPE]
constexpr int        nnue_input(int view, int code, int sq) {
           const int theirs = (code ^ view) >> 3;
           const int square = view ? sq ^ 56 : sq;
           return theirs * 384 + NNUE_KIND_INDEX[code & TYPE] * 64 + square;
}
static_assert(nnue_input(WHITE, WHITE | PAWN, E2) == E2);
static_assert(nnue_input(BLACK, BLACK | PAWN, E7) == E2);
static_assert(nnue_input(BLACK, WHITE | KING, E1) == 384 + 5 * 64 + E8);

// CRC-32 (the polynomial of zip and PNG) of n bytes: the file's checksum, also computed by the
// trainer (tools/), which uses this header alone.
inline constexpr auto NNUE_CRC_TABLE = [] {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[i] = c;
    }
    return table;
}();
inline std::uint32_t nnue_crc32(const unsigned char* bytes, std::size_t n) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i)
        c = NNUE_CRC_TABLE[(c ^ bytes[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}
static_assert(NNUE_CRC_TABLE[1] == 0x77073096);

// Makes the network in the file at `path` the one in use. On failure keeps the network in use,
// sets *error (when error is not null) to a sentence saying why, and returns false.
bool load_network(const char* path, const char** error);
// The same for a network file's bytes in memory.
bool load_network_bytes(const unsigned char* bytes, std::size_t n, const char** error);
// Makes the network compiled into the program the one in use again.
void use_builtin_network();
// The bytes of the network file compiled into the program.
const unsigned char* builtin_network_bytes();

// The hidden layer's input for both views: [WHITE's view][BLACK's view].
struct alignas(64) Accumulator {
    std::int16_t values[2][NNUE_HIDDEN];
};

// Sets acc from the current Position (core/position.h).
void nnue_refresh(Accumulator& acc);
// Sets child to parent after the move m, from the move word alone.
void nnue_update(const Accumulator& parent, Accumulator& child, Move m);
// The evaluation of the position of acc, in centipawns, for `side` (WHITE or BLACK) to move.
int nnue_evaluate(const Accumulator& acc, int side);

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
            return nnue_evaluate(nnue_current(stack), side);
}

// The portable versions of the three kernels, which the build uses where it has no AVX2; always
// compiled, so that the tests can hold the two paths against each other.
namespace nnue_portable {
void refresh(Accumulator& acc);
void update(const Accumulator& parent, Accumulator& child, Move m);
int  evaluate(const Accumulator& acc, int side);
} // namespace nnue_portable

} // namespace varox2

// The shape of varox 2's network and of its file, stated once for the engine (searcher2/nnue.*)
// and the trainer (tools/train_net.*): the inputs, the hidden width, the output buckets, the
// input of a man for a view, the bucket of a position, the quantisation, the file's header and
// checksum. Constants and constexpr functions on core/types.h only, so that the trainer takes
// the shape without any engine code.
//
// The network: 768 inputs (colour x piece kind x square), seen from each side; a hidden layer of
// NNUE_HIDDEN neurons whose weights the two views share; SCReLU (the square of the value clipped
// to [0, 1]); NNUE_BUCKETS outputs, one per bucket of material, of which the position's bucket
// is read. The hidden layer's input for White's view is the board as it is, for Black's the
// board mirrored top to bottom with the colours swapped, so that each side sees its own men as
// "ours" moving up the board. An output reads the side to move's half first, then the other's.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include "core/types.h"

namespace varox2 {

// Hidden neurons and output buckets: build settings (CMakeLists.txt), which the trainer takes
// as its defaults. The hidden width is a multiple of 16 (one AVX2 register of int16).
#ifndef VAROX_NNUE_HIDDEN
#define VAROX_NNUE_HIDDEN 256
#endif
#ifndef VAROX_NNUE_BUCKETS
#define VAROX_NNUE_BUCKETS 8
#endif
inline constexpr int NNUE_INPUTS  = 768;
inline constexpr int NNUE_HIDDEN  = VAROX_NNUE_HIDDEN;
inline constexpr int NNUE_BUCKETS = VAROX_NNUE_BUCKETS;
// The most buckets a file may have: one per count of men from 2 to 32 and one to spare.
inline constexpr int NNUE_MAX_BUCKETS = 32;
static_assert(NNUE_HIDDEN % 16 == 0 && NNUE_HIDDEN > 0);
static_assert(NNUE_BUCKETS >= 1 && NNUE_BUCKETS <= NNUE_MAX_BUCKETS);

// The input of the man `code` (a PieceCode) on `sq` for the view of `view` (WHITE or BLACK):
// [ours or theirs][kind: pawn, knight, bishop, rook, queen, king][square].
inline constexpr int NNUE_KIND_INDEX[8] = {0, 0, 5, 1, 0, 2, 3, 4}; // [code & TYPE]
constexpr int        nnue_input(int view, int code, int sq) {
           const int theirs = (code ^ view) >> 3;
           const int square = view ? sq ^ 56 : sq;
           return theirs * 384 + NNUE_KIND_INDEX[code & TYPE] * 64 + square;
}
static_assert(nnue_input(WHITE, WHITE | PAWN, E2) == E2);
static_assert(nnue_input(BLACK, BLACK | PAWN, E7) == E2);
static_assert(nnue_input(BLACK, WHITE | KING, E1) == 384 + 5 * 64 + E8);

// The output bucket of a position of `men` men (2 to 32) for a network of `buckets` buckets:
// the counts from 2 to 32 cut into equal runs, (men - 2) / 4 for 8 buckets. The count of men
// is one popcount of the occupancy, the same wherever it is asked, and it follows the phase of
// the game closely enough that each bucket learns one kind of position: the opening's men (30
// to 32), the middle game's, the endings'. varox 2's own games spread over the eight buckets
// evenly (each holds 9 % to 17 % of 220,000 positions of datagen).
constexpr int nnue_bucket(int men, int buckets = NNUE_BUCKETS) {
    return (men - 2) * buckets / 32;
}
static_assert(nnue_bucket(2, 8) == 0 && nnue_bucket(5, 8) == 0 && nnue_bucket(6, 8) == 1);
static_assert(nnue_bucket(29, 8) == 6 && nnue_bucket(30, 8) == 7 && nnue_bucket(32, 8) == 7);
static_assert(nnue_bucket(32, 1) == 0 && nnue_bucket(32, NNUE_MAX_BUCKETS) < NNUE_MAX_BUCKETS);

// Quantisation: the feature transformer's weights and biases are round(w * NNUE_QA), the output
// weights round(w * NNUE_QB), the output biases round(b * NNUE_QA * NNUE_QB); an output times
// NNUE_SCALE is the evaluation in centipawns.
inline constexpr int NNUE_QA    = 255;
inline constexpr int NNUE_QB    = 64;
inline constexpr int NNUE_SCALE = 400;
// The largest output weight the evaluation takes: a clipped activation (at most NNUE_QA) times
// an output weight must fit in 16 bits, the width the vector path multiplies in.
inline constexpr int NNUE_MAX_OUTPUT_WEIGHT = 127;

// The network file: a header of NNUE_HEADER_BYTES, then the weights, little-endian, nothing
// after them:
//   int16 feature weights [input][hidden], int16 feature biases [hidden],
//   int16 output weights [bucket][side to move's half, the other's][hidden],
//   int32 output biases [bucket].
// The header: little-endian uint32 fields at the indices below, zeros to its end. Version 1
// (the first network's) has no bucket field and one bucket.
enum NnueHeaderField : int {
    NNUE_FIELD_MAGIC,
    NNUE_FIELD_VERSION,
    NNUE_FIELD_INPUTS,
    NNUE_FIELD_HIDDEN,
    NNUE_FIELD_ACTIVATION,
    NNUE_FIELD_QA,
    NNUE_FIELD_QB,
    NNUE_FIELD_SCALE,
    NNUE_FIELD_WEIGHT_BYTES,
    NNUE_FIELD_CRC, // CRC-32 of the weight bytes
    NNUE_FIELD_BUCKETS,
    NNUE_FIELDS
};
inline constexpr std::uint32_t NNUE_MAGIC            = 0x4E4E5856; // "VXNN"
inline constexpr std::uint32_t NNUE_VERSION          = 2;
inline constexpr std::uint32_t NNUE_VERSION_1        = 1;
inline constexpr std::uint32_t NNUE_ACTIVATION_SCREL = 1;
inline constexpr std::size_t   NNUE_HEADER_BYTES     = 64;
static_assert(NNUE_FIELDS * 4 <= NNUE_HEADER_BYTES);

// The bytes of weights of a network of `hidden` neurons and `buckets` buckets.
constexpr std::size_t nnue_weight_bytes(int hidden, int buckets) {
    return 2 * (std::size_t(NNUE_INPUTS + 1) * hidden + 2 * std::size_t(buckets) * hidden) +
           4 * std::size_t(buckets);
}
static_assert(nnue_weight_bytes(256, 1) == 394820 - NNUE_HEADER_BYTES); // the first network

// CRC-32 (the polynomial of zip and PNG) of n bytes: the file's checksum.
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

} // namespace varox2

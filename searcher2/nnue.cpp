// varox 2's network evaluation: loading and checking a network, the accumulator kernels (AVX2
// where the build has it, portable otherwise), and the lazily updated accumulator stack.
#include "searcher2/nnue.h"
#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include "core/castling.h"
#include "core/position.h"
#ifdef VAROX_NNUE_AVX2
#include <immintrin.h>
#endif

static_assert(std::endian::native == std::endian::little, "the network file is little-endian");

// The network file compiled into the program, from searcher2/nnue_builtin.cpp.
extern "C" const unsigned char varox2_builtin_network[];
extern "C" const unsigned char varox2_builtin_network_end[];

namespace varox2 {

static_assert(sizeof(Network) >= NNUE_WEIGHT_BYTES && sizeof(Network) < NNUE_WEIGHT_BYTES + 64);
static_assert(offsetof(Network, output_bias) + sizeof(Network::output_bias) == NNUE_WEIGHT_BYTES);

Network nnue_network;

// ---------------------------------------------------------------------------------------------
// Loading

static std::uint32_t read_u32(const unsigned char* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

// The reason of the last refusal, for the messages that carry numbers.
static char refusal[200];

static const char* refuse(const char* format, unsigned long a, unsigned long b = 0) {
    std::snprintf(refusal, sizeof refusal, format, a, b);
    return refusal;
}

// The output of `bucket` in centipawns from the two views' accumulators, the side to move's
// first. Summed modulo 2^32, as the vector path's 32-bit lanes sum, so that the two paths agree
// on every network.
static int output(const Network& net, const std::int16_t* us, const std::int16_t* them,
                  int bucket) {
    const std::int16_t* halves[2] = {us, them};
    std::uint32_t       sum       = 0;
    for (int half = 0; half < 2; ++half) {
        const std::int16_t* weights = net.output_weights[bucket][half];
        for (int h = 0; h < NNUE_HIDDEN; ++h) {
            const int v = std::clamp(int(halves[half][h]), 0, NNUE_QA);
            sum += std::uint32_t(v * v * weights[h]);
        }
    }
    const std::int64_t out = std::int64_t(std::int32_t(sum) / NNUE_QA) + net.output_bias[bucket];
    return int(out * NNUE_SCALE / (NNUE_QA * NNUE_QB));
}

// Positions of even material, White to move, one in each bucket of eight (2 to 32 men): a
// network whose evaluation of one of them lies beyond NNUE_SANE_EVAL is out of scale.
static constexpr const char* EVEN_POSITIONS[] = {
    "8/4k3/4p3/8/8/4P3/4K3/8",
    "8/5kpp/8/8/8/8/5KPP/8",
    "4k3/pppp4/8/8/8/8/PPPP4/4K3",
    "4k3/pppppp2/8/8/8/8/PPPPPP2/4K3",
    "4k3/pppppppp/8/8/8/8/PPPPPPPP/4K3",
    "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R",
    "r1bqk2r/pppppppp/8/8/8/8/PPPPPPPP/R1BQK2R",
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR",
};

// The evaluation by `net` of the men of a FEN's board, White to move, in plain loops; *men gets
// their number.
static int evaluate_placement(const Network& net, const char* placement, int* men) {
    static constexpr char LETTERS[] = "PKN.BRQ"; // [kind - 1]
    Accumulator           acc;
    for (int view = 0; view < 2; ++view)
        std::memcpy(acc.values[view], net.feature_bias, sizeof acc.values[view]);
    *men = 0;
    for (int rank = 7, file = 0; *placement; ++placement) {
        const char c = *placement;
        if (c == '/') {
            --rank;
            file = 0;
        } else if (c >= '1' && c <= '8') {
            file += c - '0';
        } else {
            const char* letter = std::strchr(LETTERS, c >= 'a' ? c - 'a' + 'A' : c);
            const int   code   = int(letter - LETTERS + 1) | (c >= 'a' ? BLACK : WHITE);
            for (int view : {WHITE, BLACK}) {
                const std::int16_t* row =
                    net.feature_weights[nnue_input(view, code, rank * 8 + file)];
                for (int h = 0; h < NNUE_HIDDEN; ++h)
                    acc.values[view >> 3][h] = std::int16_t(acc.values[view >> 3][h] + row[h]);
            }
            ++file;
            ++*men;
        }
    }
    return output(net, acc.values[0], acc.values[1], nnue_bucket(*men));
}

// Null when the bytes are a network this program can use, otherwise why not. On success the
// weights are in *out.
static const char* check_network(const unsigned char* bytes, std::size_t n, Network* out) {
    auto field = [bytes](int f) { return read_u32(bytes + 4 * f); };
    if (n < NNUE_HEADER_BYTES || field(NNUE_FIELD_MAGIC) != NNUE_MAGIC)
        return "not a varox network file";
    const std::uint32_t version = field(NNUE_FIELD_VERSION);
    if (version != NNUE_VERSION && version != NNUE_VERSION_1)
        return refuse("a network file of version %lu; this program reads versions 1 to %lu",
                      version, NNUE_VERSION);
    const std::uint32_t buckets = version == NNUE_VERSION_1 ? 1 : field(NNUE_FIELD_BUCKETS);
    if (buckets != 1 && buckets != std::uint32_t(NNUE_BUCKETS))
        return refuse("a network of %lu output buckets; this program takes %lu (or one, read in "
                      "every bucket)",
                      buckets, NNUE_BUCKETS);
    if (field(NNUE_FIELD_INPUTS) != NNUE_INPUTS)
        return refuse("a network of %lu inputs; this program takes %lu", field(NNUE_FIELD_INPUTS),
                      NNUE_INPUTS);
    if (field(NNUE_FIELD_HIDDEN) != NNUE_HIDDEN)
        return refuse("a network of %lu hidden neurons; this program takes %lu",
                      field(NNUE_FIELD_HIDDEN), NNUE_HIDDEN);
    if (field(NNUE_FIELD_ACTIVATION) != NNUE_ACTIVATION_SCREL)
        return "a network with an activation this program does not have";
    if (field(NNUE_FIELD_QA) != NNUE_QA || field(NNUE_FIELD_QB) != NNUE_QB ||
        field(NNUE_FIELD_SCALE) != NNUE_SCALE)
        return "a network quantised with other factors than this program's";
    const std::size_t weight_bytes = nnue_weight_bytes(NNUE_HIDDEN, int(buckets));
    const std::size_t file_bytes   = NNUE_HEADER_BYTES + weight_bytes;
    if (field(NNUE_FIELD_WEIGHT_BYTES) != weight_bytes)
        return refuse("a network file whose header gives %lu bytes of weights where %lu belong",
                      field(NNUE_FIELD_WEIGHT_BYTES), weight_bytes);
    if (n < file_bytes)
        return refuse("a network file cut short: %lu bytes where %lu belong", n, file_bytes);
    if (n > file_bytes)
        return refuse("a network file longer than its %lu bytes (%lu hidden neurons)", file_bytes,
                      NNUE_HIDDEN);
    const unsigned char* weights = bytes + NNUE_HEADER_BYTES;
    if (nnue_crc32(weights, weight_bytes) != field(NNUE_FIELD_CRC))
        return "a damaged network file: its checksum does not match its weights";

    // The feature transformer as it lies; the outputs of a one-bucket file in every bucket.
    const std::size_t features = sizeof out->feature_weights + sizeof out->feature_bias;
    const std::size_t outputs  = sizeof out->output_weights[0];
    std::memcpy(out->feature_weights, weights, features);
    for (int b = 0; b < NNUE_BUCKETS; ++b) {
        const int from = buckets == 1 ? 0 : b;
        std::memcpy(out->output_weights[b], weights + features + from * outputs, outputs);
        std::memcpy(&out->output_bias[b], weights + features + buckets * outputs + 4 * from, 4);
    }
    // The vector path multiplies a clipped activation by an output weight in 16 bits.
    for (const auto& bucket : out->output_weights)
        for (const auto& half : bucket)
            for (std::int16_t w : half)
                if (w > NNUE_MAX_OUTPUT_WEIGHT || w < -NNUE_MAX_OUTPUT_WEIGHT)
                    return "a network whose output weights are out of range";
    // A position has at most 32 men: the accumulator must hold the bias and the 32 largest
    // weights of a neuron without overflowing 16 bits.
    for (int h = 0; h < NNUE_HIDDEN; ++h) {
        int largest = 0;
        for (int i = 0; i < NNUE_INPUTS; ++i)
            largest = std::max(largest, std::abs(int(out->feature_weights[i][h])));
        if (std::abs(int(out->feature_bias[h])) + 32 * largest > 32767)
            return "a network whose weights could overflow the accumulator";
    }
    for (const char* placement : EVEN_POSITIONS) {
        int       men = 0;
        const int e   = evaluate_placement(*out, placement, &men);
        if (e > NNUE_SANE_EVAL || e < -NNUE_SANE_EVAL) {
            std::snprintf(refusal, sizeof refusal,
                          "a network whose outputs are out of scale: it scores a position of "
                          "even material (%d men) %d centipawns, beyond %d",
                          men, e, NNUE_SANE_EVAL);
            return refusal;
        }
    }
    return nullptr;
}

bool load_network_bytes(const unsigned char* bytes, std::size_t n, const char** error) {
    // Checked in a scratch copy, so that a refused network leaves the one in use as it was.
    const std::unique_ptr<Network> scratch(new Network);
    const char*                    why = check_network(bytes, n, scratch.get());
    if (error)
        *error = why;
    if (why)
        return false;
    std::memcpy(&nnue_network, scratch.get(), sizeof(Network));
    return true;
}

bool load_network(const char* path, const char** error) {
    std::FILE* f = std::fopen(path, "rb");
    if (!f) {
        if (error)
            *error = "the network file cannot be opened";
        return false;
    }
    // One byte more than a network file holds, to see a file that is too long.
    const std::unique_ptr<unsigned char[]> bytes(new unsigned char[NNUE_FILE_BYTES + 1]);
    const std::size_t                      n = std::fread(bytes.get(), 1, NNUE_FILE_BYTES + 1, f);
    const bool                             read_error = std::ferror(f);
    std::fclose(f);
    if (read_error) {
        if (error)
            *error = "the network file cannot be read";
        return false;
    }
    return load_network_bytes(bytes.get(), n, error);
}

const unsigned char* builtin_network_bytes() {
    return varox2_builtin_network;
}

std::size_t builtin_network_size() {
    return std::size_t(varox2_builtin_network_end - varox2_builtin_network);
}

void use_builtin_network() {
    const char* error = nullptr;
    if (!load_network_bytes(varox2_builtin_network, builtin_network_size(), &error)) {
        std::fprintf(stderr, "varox2: the built-in network is unusable: %s\n", error);
        std::abort();
    }
}

// The built-in network is the one in use from the start.
[[maybe_unused]] static const bool builtin_in_use = (use_builtin_network(), true);

// ---------------------------------------------------------------------------------------------
// The changes of a move

// The inputs a move adds and removes, for the view of WHITE; the view of BLACK follows from the
// same men and squares.
struct Change {
    int code;
    int sq;
};
struct MoveChanges {
    Change add[2];
    Change remove[2];
    int    adds;
    int    removes;
};

static MoveChanges move_changes(Move m) {
    const int   from = move_from(m), to = move_to(m);
    const int   moving = move_moving(m), captured = move_captured(m);
    const int   side = moving & BLACK;
    MoveChanges c{};
    c.adds      = 1;
    c.removes   = 1;
    c.remove[0] = {moving, from};
    c.add[0]    = {moving, to};
    switch (move_kind(m)) {
    case CASTLE_SHORT:
    case CASTLE_LONG: {
        // In Chess960 the king or the rook may stay on its square: its input is removed and
        // added again, which leaves the sums as they were.
        const CastlingRight& r = castling_of(m);
        c.add[1]               = {side | ROOK, r.rook_to};
        c.remove[1]            = {side | ROOK, r.rook_from};
        c.adds = c.removes = 2;
        return c;
    }
    case EN_PASSANT:
        c.remove[1] = {captured, side ? to + 8 : to - 8};
        c.removes   = 2;
        return c;
    case PROMOTION:
        c.add[0] = {side | move_promotion(m), to};
        break;
    default:
        break;
    }
    if (captured != ESQ) {
        c.remove[1] = {captured, to};
        c.removes   = 2;
    }
    return c;
}

// The inputs of the men on the board for the view of `view`; returns their number.
static int board_inputs(int view, int* inputs) {
    int n = 0;
    for (Bitboard men = piece_sets[WHITE] | piece_sets[BLACK]; men; men &= men - 1) {
        const int sq = lowest_square(men);
        inputs[n++]  = nnue_input(view, board[sq], sq);
    }
    return n;
}

// The inputs a move adds and removes, for the view of `view`.
static void move_inputs(const MoveChanges& c, int view, int* adds, int* removes) {
    for (int i = 0; i < c.adds; ++i)
        adds[i] = nnue_input(view, c.add[i].code, c.add[i].sq);
    for (int i = 0; i < c.removes; ++i)
        removes[i] = nnue_input(view, c.remove[i].code, c.remove[i].sq);
}

// ---------------------------------------------------------------------------------------------
// Portable kernels

namespace nnue_portable {

// Plain loops over the neurons, which the compiler vectorises for any machine: the rows never
// overlap the accumulator (__restrict), so it needs no test at run time.
[[gnu::noinline]] static void add_row(std::int16_t* __restrict acc,
                                      const std::int16_t* __restrict row) {
    for (int h = 0; h < NNUE_HIDDEN; ++h)
        acc[h] = std::int16_t(acc[h] + row[h]);
}
[[gnu::noinline]] static void remove_row(std::int16_t* __restrict acc,
                                         const std::int16_t* __restrict row) {
    for (int h = 0; h < NNUE_HIDDEN; ++h)
        acc[h] = std::int16_t(acc[h] - row[h]);
}

static void add_remove(const std::int16_t* parent, std::int16_t* child, const int* adds,
                       int add_count, const int* removes, int remove_count) {
    std::memcpy(child, parent, sizeof(std::int16_t) * NNUE_HIDDEN);
    for (int i = 0; i < add_count; ++i)
        add_row(child, nnue_network.feature_weights[adds[i]]);
    for (int i = 0; i < remove_count; ++i)
        remove_row(child, nnue_network.feature_weights[removes[i]]);
}

void refresh(Accumulator& acc) {
    int inputs[32];
    for (int view : {WHITE, BLACK}) {
        const int n = board_inputs(view, inputs);
        add_remove(nnue_network.feature_bias, acc.values[view >> 3], inputs, n, nullptr, 0);
    }
}

void update(const Accumulator& parent, Accumulator& child, Move m) {
    const MoveChanges c = move_changes(m);
    for (int view : {WHITE, BLACK}) {
        int adds[2], removes[2];
        move_inputs(c, view, adds, removes);
        add_remove(parent.values[view >> 3], child.values[view >> 3], adds, c.adds, removes,
                   c.removes);
    }
}

int evaluate(const Accumulator& acc, int side, int bucket) {
    return output(nnue_network, acc.values[side >> 3], acc.values[(side >> 3) ^ 1], bucket);
}

} // namespace nnue_portable

// ---------------------------------------------------------------------------------------------
// AVX2 kernels

#ifdef VAROX_NNUE_AVX2
namespace nnue_avx2 {

using Vec                     = __m256i;
static constexpr int LANES    = 16; // int16 per register
static constexpr int TILE     = 8;  // registers kept in flight while the inputs are summed
static constexpr int TILE_LEN = LANES * TILE;
static_assert(NNUE_HIDDEN % TILE_LEN == 0 || NNUE_HIDDEN < TILE_LEN);

static inline Vec load(const std::int16_t* p) {
    return _mm256_load_si256(reinterpret_cast<const Vec*>(p));
}
static inline void store(std::int16_t* p, Vec v) {
    _mm256_store_si256(reinterpret_cast<Vec*>(p), v);
}

// child = parent + the rows of the ADDS inputs - the rows of the REMOVES inputs.
template <int ADDS, int REMOVES>
static void add_remove(const std::int16_t* parent, std::int16_t* child, const int* adds,
                       const int* removes) {
    const Network&      net = nnue_network;
    const std::int16_t *a[2]{}, *r[2]{};
    for (int i = 0; i < ADDS; ++i)
        a[i] = net.feature_weights[adds[i]];
    for (int i = 0; i < REMOVES; ++i)
        r[i] = net.feature_weights[removes[i]];
    for (int h = 0; h < NNUE_HIDDEN; h += LANES) {
        Vec v = load(parent + h);
        for (int i = 0; i < ADDS; ++i)
            v = _mm256_add_epi16(v, load(a[i] + h));
        for (int i = 0; i < REMOVES; ++i)
            v = _mm256_sub_epi16(v, load(r[i] + h));
        store(child + h, v);
    }
}

void refresh(Accumulator& acc) {
    int inputs[32];
    for (int view : {WHITE, BLACK}) {
        const int     n   = board_inputs(view, inputs);
        std::int16_t* out = acc.values[view >> 3];
        // A tile of the accumulator stays in registers while every man's row is added.
        constexpr int tile = NNUE_HIDDEN < TILE_LEN ? NNUE_HIDDEN / LANES : TILE;
        for (int base = 0; base < NNUE_HIDDEN; base += tile * LANES) {
            Vec regs[tile];
            for (int j = 0; j < tile; ++j)
                regs[j] = load(nnue_network.feature_bias + base + j * LANES);
            for (int i = 0; i < n; ++i) {
                const std::int16_t* row = nnue_network.feature_weights[inputs[i]] + base;
                for (int j = 0; j < tile; ++j)
                    regs[j] = _mm256_add_epi16(regs[j], load(row + j * LANES));
            }
            for (int j = 0; j < tile; ++j)
                store(out + base + j * LANES, regs[j]);
        }
    }
}

void update(const Accumulator& parent, Accumulator& child, Move m) {
    const MoveChanges c = move_changes(m);
    for (int view : {WHITE, BLACK}) {
        int adds[2], removes[2];
        move_inputs(c, view, adds, removes);
        const std::int16_t* from = parent.values[view >> 3];
        std::int16_t*       to   = child.values[view >> 3];
        if (c.adds == 2)
            add_remove<2, 2>(from, to, adds, removes);
        else if (c.removes == 2)
            add_remove<1, 2>(from, to, adds, removes);
        else
            add_remove<1, 1>(from, to, adds, removes);
    }
}

int evaluate(const Accumulator& acc, int side, int bucket) {
    const Network& net  = nnue_network;
    const Vec      zero = _mm256_setzero_si256();
    const Vec      qa   = _mm256_set1_epi16(NNUE_QA);
    Vec            sum  = _mm256_setzero_si256();
    for (int half = 0; half < 2; ++half) {
        const std::int16_t* values  = acc.values[(side >> 3) ^ half];
        const std::int16_t* weights = net.output_weights[bucket][half];
        for (int h = 0; h < NNUE_HIDDEN; h += LANES) {
            const Vec v = _mm256_min_epi16(_mm256_max_epi16(load(values + h), zero), qa);
            // v * w fits in 16 bits (|w| <= NNUE_MAX_OUTPUT_WEIGHT); madd then multiplies by v
            // again and adds neighbours in 32 bits.
            const Vec vw = _mm256_mullo_epi16(v, load(weights + h));
            sum          = _mm256_add_epi32(sum, _mm256_madd_epi16(vw, v));
        }
    }
    __m128i s = _mm_add_epi32(_mm256_castsi256_si128(sum), _mm256_extracti128_si256(sum, 1));
    s         = _mm_add_epi32(s, _mm_shuffle_epi32(s, 0x4E));
    s         = _mm_add_epi32(s, _mm_shuffle_epi32(s, 0xB1));
    const std::int64_t out = std::int64_t(_mm_cvtsi128_si32(s) / NNUE_QA) + net.output_bias[bucket];
    return int(out * NNUE_SCALE / (NNUE_QA * NNUE_QB));
}

} // namespace nnue_avx2
namespace kernels = nnue_avx2;
#else
namespace kernels = nnue_portable;
#endif

void nnue_refresh(Accumulator& acc) {
    kernels::refresh(acc);
}

void nnue_update(const Accumulator& parent, Accumulator& child, Move m) {
    kernels::update(parent, child, m);
}

int nnue_evaluate(const Accumulator& acc, int side, int bucket) {
    return kernels::evaluate(acc, side, bucket);
}

// ---------------------------------------------------------------------------------------------
// The stack

void nnue_reset(AccumulatorStack& stack) {
    stack.top      = 0;
    stack.computed = 0;
    stack.moves[0] = 0;
    kernels::refresh(stack.entries[0]);
}

const Accumulator& nnue_current(AccumulatorStack& stack) {
    for (int k = stack.computed + 1; k <= stack.top; ++k) {
        if (stack.moves[k])
            kernels::update(stack.entries[k - 1], stack.entries[k], stack.moves[k]);
        else
            stack.entries[k] = stack.entries[k - 1];
    }
    stack.computed = stack.top;
    return stack.entries[stack.top];
}

} // namespace varox2

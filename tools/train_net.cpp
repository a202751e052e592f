// The network trainer's parts: packed positions, the floating-point network, Adam on threads,
// the quantised network file.
#include "tools/train_net.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <thread>
#include "core/types.h"
#include "searcher2/nnue_shape.h"

namespace train {

using varox2::NNUE_INPUTS;
// Turns chess positions with a known result into a trained evaluation network and writes that
// network as fixed-point bytes. Text lines or packed records become PackedPosition values, which
// position_fault checks on reading because the later code indexes arrays of 32 men without checks
// of its own. position_inputs lists the active inputs, accumulate sums their weight rows for both
// views, and output reads the sums from the mover's side. Trainer::step runs the same forward
// pass, propagates the error back and updates the parameters in place. The parameters and
// gradients share one flat layout, whose offsets in FloatNetwork are written with a literal 768,
// hence this assertion.
static_assert(NNUE_INPUTS == 768);

// ---------------------------------------------------------------------------------------------
// Positions

static int piece_code(char c) {
    switch (c) {
    case 'P':
        return WHITE | PAWN;
    case 'N':
        return WHITE | KNIGHT;
    case 'B':
        return WHITE | BISHOP;
    case 'R':
        return WHITE | ROOK;
    case 'Q':
        return WHITE | QUEEN;
    case 'K':
        return WHITE | KING;
    case 'p':
        return BLACK | PAWN;
    case 'n':
        return BLACK | KNIGHT;
    case 'b':
        return BLACK | BISHOP;
    case 'r':
        return BLACK | ROOK;
    case 'q':
        return BLACK | QUEEN;
    case 'k':
        return BLACK | KING;
    default:
        return ESQ;
    }
}

// The largest score in centipawns a position may carry.
static constexpr int MAX_SCORE = 32000;

PackedPosition parse_fen(const std::string& fen) {
    // Squares that a digit skips are never written and stay 0, and the packing loop below takes
    // them as empty by comparing with ESQ, so this relies on ESQ being 0.
    int         board[64] = {};
    std::size_t i         = 0;
    int         kings[2]  = {0, 0};
    // FEN lists the eighth rank first, while square 0 is a1, so the ranks run downwards and the
    // square is rank * 8 + file.
    for (int rank = 7; rank >= 0; --rank) {
        int file = 0;
        while (file < 8) {
            if (i >= fen.size())
                throw std::runtime_error("the board is cut short");
            const char c = fen[i++];
            if (c >= '1' && c <= '8') {
                file += c - '0';
                continue;
            }
            const int code = piece_code(c);
            if (code == ESQ)
                throw std::runtime_error(std::string("no man is called '") + c + "'");
            // Bit 3 of a code is the colour (0 White, 8 Black), so the shift gives index 0 or 1.
            if ((code & TYPE) == KING)
                ++kings[code >> 3];
            board[rank * 8 + file++] = code;
        }
        // Only a digit can overshoot, since a man advances one file at a time: "7" then "3" ends
        // at file 10.
        if (file != 8)
            throw std::runtime_error("a rank of more than 8 squares");
        // The slash is consumed here. A ninth man in the rank is met at this point instead of the
        // slash and is refused; the last rank has no slash after it.
        if (rank > 0 && (i >= fen.size() || fen[i++] != '/'))
            throw std::runtime_error("a rank of more than 8 squares");
    }
    if (kings[0] != 1 || kings[1] != 1)
        throw std::runtime_error("not one king of each colour");
    while (i < fen.size() && fen[i] == ' ')
        ++i;
    // Reading stops at the side to move: castling rights, en passant square and move counters are
    // ignored.
    if (i >= fen.size() || (fen[i] != 'w' && fen[i] != 'b'))
        throw std::runtime_error("no side to move");

    // The zeroed codes matter, because the men are ORed into them a nibble at a time.
    PackedPosition p{};
    p.side  = fen[i] == 'w' ? WHITE : BLACK;
    int men = 0;
    for (int sq = 0; sq < 64; ++sq) {
        if (board[sq] == ESQ)
            continue;
        // Tested before the write: a man with index 32 would go to codes[16], one past the array.
        if (men == 32)
            throw std::runtime_error("more than 32 men");
        p.occupied |= bit(sq);
        // Man number 5 goes to codes[2], shifted by 4 into the high nibble; man number 4 takes the
        // low nibble of the same byte. Readers must walk the occupied squares in the same
        // ascending order to pair codes with squares.
        p.codes[men / 2] |= std::uint8_t(board[sq] << (men % 2 * 4));
        ++men;
    }
    return p;
}

// Splits at the first two bars; whatever follows the second must be the result alone, so a third
// bar is refused as trailing text.
PackedPosition parse_position(const std::string& line) {
    const std::size_t bar1 = line.find('|');
    const std::size_t bar2 = bar1 == std::string::npos ? bar1 : line.find('|', bar1 + 1);
    if (bar2 == std::string::npos)
        throw std::runtime_error("not \"FEN | score | result\"");
    PackedPosition p = parse_fen(line.substr(0, bar1));

    const std::string score = line.substr(bar1 + 1, bar2 - bar1 - 1);
    char*             end   = nullptr;
    const long        s     = std::strtol(score.c_str(), &end, 10);
    // The first test catches a field without digits, the second anything but blanks after them, so
    // "35 " passes and "3.5" does not. A number too large for long is saturated by strtol and then
    // fails the range test, which also makes the cast to 16 bits below exact.
    if (end == score.c_str() || std::strspn(end, " \t") != std::strlen(end) || s < -MAX_SCORE ||
        s > MAX_SCORE)
        throw std::runtime_error("the score is no number of centipawns");
    p.score = std::int16_t(s);

    const std::string result = line.substr(bar2 + 1);
    const double      r      = std::strtod(result.c_str(), &end);
    // A carriage return is allowed because getline leaves it on lines ending in CR LF. The exact
    // comparisons are sound since 0, 0.5 and 1 have exact binary forms, and a NaN fails them as
    // well.
    if (end == result.c_str() || std::strspn(end, " \t\r") != std::strlen(end) ||
        (r != 0.0 && r != 0.5 && r != 1.0))
        throw std::runtime_error("the result is not 1.0, 0.5 or 0.0");
    // Stored in half points: 1.0 becomes 2, 0.5 becomes 1 and 0.0 stays 0.
    p.result = std::uint8_t(r * 2);
    return p;
}

int position_men(const PackedPosition& p) {
    return count_men(p.occupied);
}

static std::string square_name(int sq) {
    // Square 28 gives file 4 and rank 3, which is "e4".
    return {char('a' + sq % 8), char('1' + sq / 8)};
}

std::string position_fault(const PackedPosition& p) {
    // The count has to be checked before the loop, which reads codes[n / 2] and would pass the 16
    // bytes with more than 32 men.
    const int men = position_men(p);
    if (men > 32)
        return std::to_string(men) + " men, more than 32";
    int kings[2] = {0, 0}, n = 0;
    for (Bitboard set = p.occupied; set; set &= set - 1, ++n) {
        // The shift binds tighter than the mask: from a byte 0x96 an even n takes 6 and an odd n
        // takes 9.
        const int code = p.codes[n / 2] >> (n % 2 * 4) & 15;
        // A nibble can hold 16 values but not all name a man; types 0 and 4 are the ones without a
        // man.
        if ((code & TYPE) == 0 || (code & TYPE) == 4)
            return "no man's code (" + std::to_string(code) + ") on " +
                   square_name(lowest_square(set));
        if ((code & TYPE) == KING)
            ++kings[code >> 3];
    }
    // One king of each colour also guarantees the minimum of two men.
    if (kings[0] != 1 || kings[1] != 1)
        return "not one king of each colour";
    if (p.side != WHITE && p.side != BLACK)
        return "a side to move of " + std::to_string(p.side) + " (0 White, 8 Black)";
    if (p.result > 2)
        return "a result of " + std::to_string(p.result) + " (2 White won, 1 a draw, 0 Black won)";
    if (p.score < -MAX_SCORE || p.score > MAX_SCORE)
        return "a score of " + std::to_string(p.score) + " centipawns, beyond " +
               std::to_string(MAX_SCORE);
    return {};
}

// Entry n of both arrays describes the same man, seen from each side. The arrays need room for 32
// entries, and the position must have no more men than that, as nothing is checked here.
int position_inputs(const PackedPosition& p, int* white_view, int* black_view) {
    int n = 0;
    for (Bitboard men = p.occupied; men; men &= men - 1, ++n) {
        const int sq   = lowest_square(men);
        const int code = p.codes[n / 2] >> (n % 2 * 4) & 15;
        white_view[n]  = varox2::nnue_input(WHITE, code, sq);
        black_view[n]  = varox2::nnue_input(BLACK, code, sq);
    }
    return n;
}

// The packed file: "VXPK", a version, the number of positions, then the positions.
static constexpr char          PACKED_MAGIC[4] = {'V', 'X', 'P', 'K'};
static constexpr std::uint32_t PACKED_VERSION  = 1;

std::vector<PackedPosition> read_positions(const std::string& path) {
    // Opened at the end so that tellg gives the file's size, then rewound for reading.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        throw std::runtime_error(path + ": cannot be opened");
    const std::uint64_t size = std::uint64_t(in.tellg());
    in.seekg(0);
    char head[16] = {};
    in.read(head, sizeof head);
    std::vector<PackedPosition> positions;
    // A file shorter than 16 bytes cannot be packed and falls through to the text reader.
    if (in.gcount() == 16 && std::memcmp(head, PACKED_MAGIC, 4) == 0) {
        std::uint32_t version;
        std::uint64_t count;
        // The fields are copied out in the machine's own byte order, just as write_packed stores
        // them: version at byte 4, count at byte 8.
        std::memcpy(&version, head + 4, 4);
        std::memcpy(&count, head + 8, 8);
        if (version != PACKED_VERSION)
            throw std::runtime_error(path + ": packed positions of another version");
        // The header's count against the file's size, before any memory is taken for it.
        const std::uint64_t records = (size - 16) / sizeof(PackedPosition);
        // This test comes first because it bounds count, so the multiplication in the next one
        // cannot overflow. With a count of 3 the file must have 16 + 96 = 112 bytes; at 111 only 2
        // whole records fit and it is cut short, at 113 it is too long.
        if (count > records)
            throw std::runtime_error(path + ": cut short: " + std::to_string(records) +
                                     " positions where its header gives " + std::to_string(count));
        if (size != 16 + count * sizeof(PackedPosition))
            throw std::runtime_error(path + ": longer than its " + std::to_string(count) +
                                     " positions");
        positions.resize(count);
        in.read(reinterpret_cast<char*>(positions.data()),
                std::streamsize(count * sizeof(PackedPosition)));
        if (std::uint64_t(in.gcount()) != count * sizeof(PackedPosition))
            throw std::runtime_error(path + ": cannot be read");
        // The records are raw bytes from disk and could hold any values, so they get the same
        // check as text lines before a caller sees them.
        for (std::uint64_t i = 0; i < count; ++i) {
            const std::string fault = position_fault(positions[i]);
            if (!fault.empty())
                throw std::runtime_error(path + ": position " + std::to_string(i + 1) + ": " +
                                         fault);
        }
        return positions;
    }
    // Reading the header of a file under 16 bytes sets the fail bit, and seekg would do nothing
    // until it is cleared.
    in.clear();
    in.seekg(0);
    std::string line;
    long long   number = 0;
    while (std::getline(in, line)) {
        // Skipped lines are counted too, so the number in an error matches the line in the file.
        ++number;
        if (line.empty() || line[0] == '#' || line == "\r")
            continue;
        // Both the parser's errors and a fault found afterwards are caught here and thrown again
        // with the path and line in front. The position already pushed is lost with the vector.
        try {
            positions.push_back(parse_position(line));
            const std::string fault = position_fault(positions.back());
            if (!fault.empty())
                throw std::runtime_error(fault);
        } catch (const std::runtime_error& e) {
            throw std::runtime_error(path + ":" + std::to_string(number) + ": " + e.what());
        }
    }
    return positions;
}

// Writes a 16-byte header (magic, version, count) and the records as they lie in memory. The
// positions are not checked here; read_positions does that when the file is loaded.
void write_packed(const std::string& path, const std::vector<PackedPosition>& positions) {
    std::ofstream out(path, std::ios::binary);
    char          head[16];
    std::memcpy(head, PACKED_MAGIC, 4);
    const std::uint64_t count = positions.size();
    std::memcpy(head + 4, &PACKED_VERSION, 4);
    std::memcpy(head + 8, &count, 8);
    out.write(head, sizeof head);
    // The literal 32 is the record size that the header's static_assert enforces.
    out.write(reinterpret_cast<const char*>(positions.data()), std::streamsize(count * 32));
    // Stream errors are sticky, so this one test also reports a failed open or an earlier failed
    // write.
    if (!out.flush())
        throw std::runtime_error(path + ": cannot be written");
}

// ---------------------------------------------------------------------------------------------
// The network in floating point

FloatNetwork::FloatNetwork(int hidden_size, int bucket_count)
    : hidden(hidden_size), buckets(bucket_count),
      params(std::size_t(NNUE_INPUTS + 1) * hidden_size +
             2 * std::size_t(hidden_size) * bucket_count + bucket_count) {}

int FloatNetwork::bucket(const PackedPosition& p) const {
    return varox2::nnue_bucket(position_men(p), buckets);
}

void randomise(FloatNetwork& net, std::mt19937_64& rng) {
    // Uniform draws from the 64-bit generator alone, the same on every library.
    auto uniform = [&rng](float limit) {
        // The top 53 bits fill a double's precision and scale to [0, 1), then to [-1, 1) before
        // the limit: a shifted draw of 2^52 gives 0.5 and so 0. The order of the calls below is
        // part of the result for a given seed.
        return float((double(rng() >> 11) * 0x1.0p-53 * 2 - 1) * limit);
    };
    std::fill(net.params.begin(), net.params.end(), 0.0f);
    // About 30 inputs are active in a view: their sum starts with a spread of about 0.3.
    for (int i = 0; i < NNUE_INPUTS * net.hidden; ++i)
        net.feature_weights()[i] = uniform(0.1f);
    // The output sums 2 * hidden terms, so the limit shrinks with the square root of that number
    // to keep the sum's spread about the same at any width: 128 hidden gives 1 / 16.
    const float output_limit = 1.0f / std::sqrt(float(2 * net.hidden));
    for (int i = 0; i < 2 * net.hidden * net.buckets; ++i)
        net.output_weights()[i] = uniform(output_limit);
}

// Clipped to [0, 1] with min and max, which vectorise (std::clamp branches).
static inline float clipped(float x) {
    return std::min(std::max(x, 0.0f), 1.0f);
}

// The hidden layer's inputs for both views ([0] White's, [1] Black's), each `hidden` floats.
static void accumulate(const FloatNetwork& net, const PackedPosition& p, float* __restrict acc) {
    int       inputs[2][32];
    const int n = position_inputs(p, inputs[0], inputs[1]);
    const int H = net.hidden;
    for (int v = 0; v < 2; ++v) {
        float* __restrict a = acc + v * H;
        // Each view starts from the shared bias and adds one row per man, so the cost follows the
        // men on the board and not the 768 inputs. The sums are left unclipped, since add_gradient
        // needs them that way for the slope.
        std::copy(net.feature_bias(), net.feature_bias() + H, a);
        for (int i = 0; i < n; ++i) {
            const float* __restrict row = net.feature_weights() + std::size_t(inputs[v][i]) * H;
            for (int h = 0; h < H; ++h)
                a[h] += row[h];
        }
    }
}

// The output of `bucket` (an evaluation / NNUE_SCALE) from the accumulated inputs, for the side
// to move. Summed in 8 lanes (hidden is a multiple of 16), added up in a fixed order at the end.
static float output(const FloatNetwork& net, const float* acc, int side, int bucket) {
    const int H                  = net.hidden;
    // White's sums lie first in acc. side is 0 or 8 and is used as a truth value, so with Black to
    // move the second half becomes "us".
    const float* __restrict us   = acc + (side ? H : 0);
    const float* __restrict them = acc + (side ? 0 : H);
    // Each bucket owns 2 * H consecutive weights, the mover's half first: with H = 16, bucket 3
    // starts at 96.
    const float* __restrict w    = net.output_weights() + std::size_t(bucket) * 2 * H;
    float lanes[8]               = {};
    for (int h = 0; h < H; h += 8)
        for (int j = 0; j < 8; ++j) {
            const float a = clipped(us[h + j]), b = clipped(them[h + j]);
            lanes[j] += a * a * w[h + j] + b * b * w[H + h + j];
        }
    // Floating-point addition depends on its order, so the grouping is spelled out to keep results
    // repeatable.
    const float sum = ((lanes[0] + lanes[1]) + (lanes[2] + lanes[3])) +
                      ((lanes[4] + lanes[5]) + (lanes[6] + lanes[7]));
    return sum + net.output_bias()[bucket];
}

float evaluate_cp(const FloatNetwork& net, const PackedPosition& p) {
    std::vector<float> acc(2 * std::size_t(net.hidden));
    accumulate(net, p, acc.data());
    return output(net, acc.data(), p.side, net.bucket(p)) * varox2::NNUE_SCALE;
}

std::vector<unsigned char> quantise(const FloatNetwork& net) {
    using namespace varox2;
    const int                  H = net.hidden;
    // Room for the header is reserved first and filled last, because its length and checksum
    // fields depend on the weights appended after it.
    std::vector<unsigned char> bytes(NNUE_HEADER_BYTES);
    auto                       put = [&bytes](const void* p, std::size_t n) {
        const auto* c = static_cast<const unsigned char*>(p);
        bytes.insert(bytes.end(), c, c + n);
    };
    auto put16 = [&](const float* values, std::size_t n, double factor, int limit) {
        for (std::size_t i = 0; i < n; ++i) {
            // Rounds to the nearest integer, halves away from zero, and clamps before narrowing so
            // that the cast cannot wrap. With a factor of 64, 0.5 becomes 32 and -0.01 becomes -1.
            const std::int16_t q = std::int16_t(
                std::clamp(std::lround(values[i] * factor), -long(limit), long(limit)));
            put(&q, 2);
        }
    };
    // The sections follow the order of FloatNetwork::params; a reader finds them by position
    // alone, as no section has a marker.
    put16(net.feature_weights(), std::size_t(NNUE_INPUTS) * H, NNUE_QA, 32767);
    put16(net.feature_bias(), H, NNUE_QA, 32767);
    put16(net.output_weights(), 2 * std::size_t(H) * net.buckets, NNUE_QB, NNUE_MAX_OUTPUT_WEIGHT);
    for (int b = 0; b < net.buckets; ++b) {
        // The output bias carries both scale factors and is stored in 32 bits, unlike the 16-bit
        // values before it.
        const std::int32_t bias =
            std::int32_t(std::lround(net.output_bias()[b] * NNUE_QA * NNUE_QB));
        put(&bias, 4);
    }

    const std::uint32_t weight_bytes = std::uint32_t(bytes.size() - NNUE_HEADER_BYTES);
    std::uint32_t       header[NNUE_FIELDS];
    header[NNUE_FIELD_MAGIC]        = NNUE_MAGIC;
    header[NNUE_FIELD_VERSION]      = NNUE_VERSION;
    header[NNUE_FIELD_INPUTS]       = NNUE_INPUTS;
    header[NNUE_FIELD_HIDDEN]       = std::uint32_t(H);
    header[NNUE_FIELD_ACTIVATION]   = NNUE_ACTIVATION_SCREL;
    header[NNUE_FIELD_QA]           = NNUE_QA;
    header[NNUE_FIELD_QB]           = NNUE_QB;
    header[NNUE_FIELD_SCALE]        = NNUE_SCALE;
    header[NNUE_FIELD_WEIGHT_BYTES] = weight_bytes;
    // The checksum covers the weight bytes only, not the header.
    header[NNUE_FIELD_CRC]          = nnue_crc32(bytes.data() + NNUE_HEADER_BYTES, weight_bytes);
    header[NNUE_FIELD_BUCKETS]      = std::uint32_t(net.buckets);
    std::memcpy(bytes.data(), header, sizeof header);
    return bytes;
}

void write_network(const std::string& path, const FloatNetwork& net) {
    const std::vector<unsigned char> bytes = quantise(net);
    // Written beside and renamed, so that a reader never sees half a network.
    const std::string part = path + ".part";
    std::ofstream     out(part, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // Closing flushes the last bytes, so the test below sees a late write error too. The rename is
    // then skipped, and a network already at path stays as it was.
    out.close();
    if (!out || std::rename(part.c_str(), path.c_str()) != 0)
        throw std::runtime_error(path + ": cannot be written");
}

// ---------------------------------------------------------------------------------------------
// Training

// Runs work(t) for t = 0 .. threads - 1, each on a thread of its own (0 on the caller's).
static void run_parallel(int threads, const std::function<void(int)>& work) {
    // The helpers hold copies of work, but its captures may refer to the caller's locals; joining
    // before the return keeps those alive and makes the helpers' writes visible to the caller.
    // With one thread no helper is started.
    std::vector<std::thread> helpers;
    for (int t = 1; t < threads; ++t)
        helpers.emplace_back(work, t);
    work(0);
    for (std::thread& h : helpers)
        h.join();
}

static double sigmoid(double x) {
    return 1 / (1 + std::exp(-x));
}

// The target of p for its side to move: a blend of the game's result and the score's win chance.
static double target(const PackedPosition& p, const TrainSettings& s) {
    // Result and score are stored from White's view and turned for Black. With the default
    // settings, a White win scored +400 gives White to move 0.5 * 1 + 0.5 * 0.731 = 0.866, and
    // Black to move 0.5 * 0 + 0.5 * 0.269 = 0.134.
    const double result = (p.side ? 2 - p.result : p.result) / 2.0;
    const double score  = p.side ? -p.score : p.score;
    return s.lambda * result + (1 - s.lambda) * sigmoid(score / s.sigmoid_scale);
}

// The output's win chance: sigmoid of the evaluation on the target's scale.
static double prediction(float out, const TrainSettings& s) {
    return sigmoid(out * varox2::NNUE_SCALE / s.sigmoid_scale);
}

// Adds the gradient of p's loss to grad; returns the loss. acc and delta: 2 * hidden floats.
static double add_gradient(const FloatNetwork& net, const TrainSettings& s, const PackedPosition& p,
                           float* grad, float* acc, float* delta) {
    int       inputs[2][32];
    const int n = position_inputs(p, inputs[0], inputs[1]);
    const int H = net.hidden;
    accumulate(net, p, acc);
    const int    bucket = net.bucket(p);
    const float  out    = output(net, acc, p.side, bucket);
    const double pred   = prediction(out, s);
    const double diff   = pred - target(p, s);
    // The chain rule for the squared error: 2 * diff for the square, pred * (1 - pred) for the
    // sigmoid, and the scale ratio for its argument. With pred 0.75 and target 0.5 the first two
    // give 0.5 * 0.1875 = 0.09375.
    const float  dout = float(2 * diff * pred * (1 - pred) * varox2::NNUE_SCALE / s.sigmoid_scale);

    // The bucket's output layer, and the hidden layer's deltas: the side to move's half reads
    // the bucket's output weights [0, H), the other's [H, 2H).
    const int         us      = p.side ? 1 : 0;
    const std::size_t outputs = std::size_t(bucket) * 2 * H;
    const float* __restrict w = net.output_weights() + outputs;
    // grad is laid out like params, so the distance between two sections of the network is also
    // the offset within grad.
    float* __restrict gw      = grad + (net.output_weights() - net.feature_weights()) + outputs;
    for (int half = 0; half < 2; ++half) {
        // Maps the weight halves to the views: with Black to move, half 0 reads view 1 and half 1
        // reads view 0, matching output.
        const int view             = us ^ half;
        const float* __restrict a  = acc + view * H;
        float* __restrict d        = delta + view * H;
        const float* __restrict wh = w + half * H;
        float* __restrict gwh      = gw + half * H;
        for (int h = 0; h < H; ++h) {
            const float x = a[h], c = clipped(x);
            // An input held at 1 still gives its output weight a gradient, although its own delta
            // is 0.
            gwh[h] += dout * c * c;
            // SCReLU's slope: 2x inside (0, 1), nothing where the clip holds.
            d[h] = (x > 0.0f && x < 1.0f) ? dout * wh[h] * 2 * x : 0.0f;
        }
    }
    grad[(net.output_bias() - net.feature_weights()) + bucket] += dout;

    // Feature transformer: only the rows of the active inputs.
    float* __restrict gb = grad + (net.feature_bias() - net.feature_weights());
    // Both views start from the same bias, so its gradient is the sum of both deltas.
    for (int h = 0; h < H; ++h)
        gb[h] += delta[h] + delta[H + h];
    // An active input counts as 1, so its row receives the view's delta unchanged; rows of
    // inactive inputs have no gradient from this position.
    for (int view = 0; view < 2; ++view) {
        const float* __restrict d = delta + view * H;
        for (int i = 0; i < n; ++i) {
            float* __restrict row = grad + std::size_t(inputs[view][i]) * H;
            for (int h = 0; h < H; ++h)
                row[h] += d[h];
        }
    }
    return diff * diff;
}

// The network is held by reference and must outlive the trainer, and its params must keep their
// size, which fixes that of the moments and buffers here. Those take six times the parameters'
// memory: two moments and four slices. They start at zero, as the first step requires.
Trainer::Trainer(FloatNetwork& net, const TrainSettings& settings)
    : net_(net), settings_(settings), moment1_(net.params.size()), moment2_(net.params.size()),
      gradients_(GRADIENT_SLICES, std::vector<float>(net.params.size())) {}

// Works in two parallel phases: the first only reads the network and fills the slice buffers, the
// second consumes them and changes the weights. The join between them keeps a gradient from seeing
// half-updated parameters.
double Trainer::step(const PackedPosition* batch, int count, double lr) {
    const int T                       = std::max(1, std::min(settings_.threads, GRADIENT_SLICES));
    double    losses[GRADIENT_SLICES] = {};
    run_parallel(T, [&](int t) {
        std::vector<float> acc(2 * std::size_t(net_.hidden)), delta(acc.size());
        // Threads take slices in strides of T: with 3 threads, thread 0 does slices 0 and 3, the
        // others one each. A slice has its own loss and buffer, so no locks are needed.
        for (int s = t; s < GRADIENT_SLICES; s += T) {
            // Multiplying before dividing leaves no gap or overlap: 10 positions are cut at 0, 2,
            // 5, 7 and 10. The 64-bit product avoids overflow, and a batch under 4 leaves some
            // slices empty.
            const int begin = int(std::int64_t(count) * s / GRADIENT_SLICES);
            const int end   = int(std::int64_t(count) * (s + 1) / GRADIENT_SLICES);
            for (int i = begin; i < end; ++i)
                losses[s] += add_gradient(net_, settings_, batch[i], gradients_[s].data(),
                                          acc.data(), delta.data());
        }
    });

    // Counted before the corrections, which would be 0 and be divided by at step 0. At step 1 with
    // beta1 = 0.9, moment1 is 0.1 * g and the rate is 10 * lr, so the two cancel and the start is
    // not damped.
    ++steps_;
    const double      correction1 = 1 - std::pow(settings_.beta1, double(steps_));
    const double      correction2 = 1 - std::pow(settings_.beta2, double(steps_));
    const float       b1 = float(settings_.beta1), b2 = float(settings_.beta2);
    const float       rate  = float(lr / correction1);
    const float       root2 = float(1 / std::sqrt(correction2));
    const float       eps   = float(settings_.epsilon);
    const float       scale = 1.0f / float(std::max(count, 1));
    const std::size_t P     = net_.params.size();
    run_parallel(T, [&](int t) {
        // The parameters are split into disjoint ranges, so each thread writes only its own part
        // of the weights, moments and buffers.
        const std::size_t begin = P * t / T, end = P * (t + 1) / T;
        for (std::size_t i = begin; i < end; ++i) {
            float g = 0;
            for (std::vector<float>& slice : gradients_) {
                g += slice[i];
                // Cleared for the next step, since add_gradient adds to what is there.
                slice[i] = 0;
            }
            // Turns the sum into the batch's mean before the moments, so that the step does not
            // grow with the batch size.
            g *= scale;
            moment1_[i] = b1 * moment1_[i] + (1 - b1) * g;
            moment2_[i] = b2 * moment2_[i] + (1 - b2) * g * g;
            const float p =
                net_.params[i] - rate * moment1_[i] / (std::sqrt(moment2_[i]) * root2 + eps);
            // Only the weight is clamped; the moments keep the unclamped history.
            net_.params[i] = std::clamp(p, -WEIGHT_LIMIT, WEIGHT_LIMIT);
        }
    });
    double total = 0;
    for (double l : losses)
        total += l;
    return total / std::max(count, 1);
}

// Uses the same slices and order of addition as step, so the result does not depend on the thread
// count. Network and buffers are left untouched.
double Trainer::loss(const PackedPosition* positions, std::size_t count) const {
    const int T                       = std::max(1, std::min(settings_.threads, GRADIENT_SLICES));
    double    losses[GRADIENT_SLICES] = {};
    run_parallel(T, [&](int t) {
        std::vector<float> acc(2 * std::size_t(net_.hidden));
        for (int s = t; s < GRADIENT_SLICES; s += T) {
            const std::size_t begin = count * s / GRADIENT_SLICES;
            const std::size_t end   = count * (s + 1) / GRADIENT_SLICES;
            for (std::size_t i = begin; i < end; ++i) {
                accumulate(net_, positions[i], acc.data());
                const PackedPosition& p = positions[i];
                const double          diff =
                    prediction(output(net_, acc.data(), p.side, net_.bucket(p)), settings_) -
                    target(p, settings_);
                losses[s] += diff * diff;
            }
        }
    });
    double total = 0;
    for (double l : losses)
        total += l;
    // No positions give a loss of 0 instead of a division by zero.
    return count ? total / double(count) : 0;
}

} // namespace train

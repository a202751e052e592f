// varox-train: trains varox 2's evaluation network on scored positions and writes the network
// file that the engine compiles in or loads (its shape: searcher2/nnue_shape.h).
//
//   varox-train convert DATA.txt DATA.bin     packs the text data once (32 bytes a position)
//   varox-train [OPTIONS] DATA                trains on DATA (text or packed)
//
// The data: one position a line, "FEN | score | result", score (centipawns) and result (1.0,
// 0.5, 0.0) from White's view, as `varox2 datagen` writes them. A fixed share of the positions
// (--validation) is held out to measure the loss on positions the network did not learn from;
// the rest are shuffled every epoch and cut into mini-batches, each an Adam step; each position
// is evaluated by the output of its bucket of material. The learning rate falls from --lr to
// --lr-end along a cosine over the whole run. The network file is written after every epoch,
// and the log gets one line per epoch: its number, the mean loss of the epoch's batches, the
// loss of the held-out positions, the learning rate at the epoch's end and the seconds so far.
// One data file, one set of options and one --seed give the same network, whatever --threads
// is.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <numbers>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>
#include "searcher2/nnue_shape.h"
#include "tools/train_net.h"

namespace {

struct Options {
    std::string data;
    std::string out        = "network.nnue";
    std::string log        = "train.log";
    int         hidden     = varox2::NNUE_HIDDEN;
    int         buckets    = varox2::NNUE_BUCKETS;
    int         epochs     = 20;
    int         batch      = 16384;
    double      lr         = 0.001;
    double      lr_end     = 0.00005;
    double      validation = 0.02;
    unsigned    seed       = 1;

    train::TrainSettings settings;
};

// The usage: a format that takes the engine's shape as the defaults of --hidden and --buckets.
const char* const USAGE = R"(usage: varox-train [OPTIONS] DATA
       varox-train convert TEXT PACKED
       varox-train --help
Trains varox 2's network on DATA (the text format "FEN | score | result" or its packed form)
and writes the network file; convert packs the text into the packed form (32 bytes a position).
  --out FILE          the network file (default network.nnue)
  --log FILE          the loss of each epoch (default train.log)
  --hidden N          hidden neurons, a multiple of 16 (default %d; the engine takes the width
                      it was built with)
  --buckets N         output buckets by the number of men, 1 to %d (default %d; the engine
                      takes the count it was built with, or 1)
  --epochs N          passes over the data (default 20)
  --batch N           positions per Adam step (default 16384)
  --lr X              learning rate at the start (default 0.001)
  --lr-end X          learning rate at the end, reached along a cosine (default 0.00005)
  --lambda X          weight of the game result in the target, the rest the score's (default 0.5)
  --sigmoid-scale X   centipawns: a score s counts as a win chance 1/(1+exp(-s/X)) (default 400)
  --validation X      share of the positions held out (default 0.02)
  --threads N         threads (default 2; the result does not depend on it)
  --seed N            seed of the random stream of the first weights and the shuffles
                      (default 1)
)";

std::string usage_text() {
    char text[2048];
    std::snprintf(text, sizeof text, USAGE, varox2::NNUE_HIDDEN, varox2::NNUE_MAX_BUCKETS,
                  varox2::NNUE_BUCKETS);
    return text;
}

[[noreturn]] void usage_error(const std::string& why) {
    std::fprintf(stderr, "varox-train: %s\n%s", why.c_str(), usage_text().c_str());
    std::exit(2);
}

double number(const char* text, const char* option) {
    char*        end = nullptr;
    const double v   = std::strtod(text, &end);
    if (end == text || *end)
        usage_error(std::string(option) + " takes a number, not \"" + text + "\"");
    return v;
}

Options parse_options(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind("--", 0) != 0) {
            if (!o.data.empty())
                usage_error("one data file only");
            o.data = a;
            continue;
        }
        if (i + 1 >= argc)
            usage_error(a + " needs a value");
        const char* v = argv[++i];
        if (a == "--out")
            o.out = v;
        else if (a == "--log")
            o.log = v;
        else if (a == "--hidden")
            o.hidden = int(number(v, "--hidden"));
        else if (a == "--buckets")
            o.buckets = int(number(v, "--buckets"));
        else if (a == "--epochs")
            o.epochs = int(number(v, "--epochs"));
        else if (a == "--batch")
            o.batch = int(number(v, "--batch"));
        else if (a == "--lr")
            o.lr = number(v, "--lr");
        else if (a == "--lr-end")
            o.lr_end = number(v, "--lr-end");
        else if (a == "--lambda")
            o.settings.lambda = number(v, "--lambda");
        else if (a == "--sigmoid-scale")
            o.settings.sigmoid_scale = number(v, "--sigmoid-scale");
        else if (a == "--validation")
            o.validation = number(v, "--validation");
        else if (a == "--threads")
            o.settings.threads = int(number(v, "--threads"));
        else if (a == "--seed")
            o.seed = unsigned(number(v, "--seed"));
        else
            usage_error("no option " + a);
    }
    if (o.data.empty())
        usage_error("no data file");
    if (o.hidden < 16 || o.hidden % 16)
        usage_error("--hidden must be a positive multiple of 16");
    if (o.buckets < 1 || o.buckets > varox2::NNUE_MAX_BUCKETS)
        usage_error("--buckets lies in [1, " + std::to_string(varox2::NNUE_MAX_BUCKETS) + "]");
    if (o.epochs < 0 || o.batch < 1 || o.settings.threads < 1 || o.lr <= 0 || o.lr_end <= 0)
        usage_error("--epochs, --batch, --threads, --lr and --lr-end must be positive");
    if (o.settings.lambda < 0 || o.settings.lambda > 1 || o.settings.sigmoid_scale <= 0)
        usage_error("--lambda lies in [0, 1] and --sigmoid-scale is positive");
    if (o.validation < 0 || o.validation >= 1)
        usage_error("--validation lies in [0, 1)");
    return o;
}

// Fisher-Yates with draws from the 64-bit generator alone, the same on every library.
void shuffle(std::vector<train::PackedPosition>& v, std::size_t count, std::mt19937_64& rng) {
    for (std::size_t i = count; i > 1; --i)
        std::swap(v[i - 1], v[rng() % i]);
}

int run(const Options& o) {
    using Clock      = std::chrono::steady_clock;
    const auto start = Clock::now();
    auto seconds     = [&] { return std::chrono::duration<double>(Clock::now() - start).count(); };

    std::vector<train::PackedPosition> positions = train::read_positions(o.data);
    if (positions.empty())
        throw std::runtime_error(o.data + ": no positions");
    std::mt19937_64 rng(o.seed);
    shuffle(positions, positions.size(), rng);
    const std::size_t            held       = std::size_t(double(positions.size()) * o.validation);
    const std::size_t            count      = positions.size() - held;
    const train::PackedPosition* validation = positions.data() + count;
    std::printf("%zu positions: %zu to train on, %zu held out (%.1f s)\n", positions.size(), count,
                held, seconds());

    train::FloatNetwork net(o.hidden, o.buckets);
    train::randomise(net, rng);
    train::Trainer trainer(net, o.settings);

    std::ofstream log(o.log);
    if (!log)
        throw std::runtime_error(o.log + ": cannot be written");
    log << "# epoch train_loss validation_loss lr seconds\n";
    const std::size_t batches = (count + std::size_t(o.batch) - 1) / std::size_t(o.batch);
    const double      total   = double(batches) * o.epochs;
    double            lr      = o.lr;
    for (int epoch = 1; epoch <= o.epochs; ++epoch) {
        shuffle(positions, count, rng);
        double loss_sum = 0;
        for (std::size_t b = 0; b < batches; ++b) {
            const double done = (double(epoch - 1) * double(batches) + double(b)) / total;
            lr = o.lr_end + 0.5 * (o.lr - o.lr_end) * (1 + std::cos(std::numbers::pi * done));
            const std::size_t first = b * std::size_t(o.batch);
            const int         n = int(std::min<std::size_t>(std::size_t(o.batch), count - first));
            loss_sum += trainer.step(positions.data() + first, n, lr) * n;
        }
        const double train_loss      = loss_sum / double(count);
        const double validation_loss = held ? trainer.loss(validation, held) : 0.0;
        train::write_network(o.out, net);
        char line[160];
        std::snprintf(line, sizeof line, "%d %.6f %.6f %.7f %.1f", epoch, train_loss,
                      validation_loss, lr, seconds());
        log << line << std::endl;
        std::printf("epoch %s\n", line);
        std::fflush(stdout);
    }
    if (o.epochs == 0)
        train::write_network(o.out, net);
    std::printf("wrote %s\n", o.out.c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // A request for help anywhere, before the words are read as files or options.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--help") == 0) {
            std::fputs(usage_text().c_str(), stdout);
            return 0;
        }
    try {
        if (argc >= 2 && std::strcmp(argv[1], "convert") == 0) {
            if (argc != 4)
                usage_error("convert takes TEXT and PACKED");
            const std::vector<train::PackedPosition> positions = train::read_positions(argv[2]);
            train::write_packed(argv[3], positions);
            std::printf("%zu positions packed into %s\n", positions.size(), argv[3]);
            return 0;
        }
        return run(parse_options(argc, argv));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "varox-train: %s\n", e.what());
        return 1;
    }
}

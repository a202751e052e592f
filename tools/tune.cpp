// varox-tune [options] DATA...: fits every weight of varox 2's evaluation to labelled positions
// (lines "FEN | score | result", as "varox2 datagen" writes them) and writes the weights as
// searcher2/eval_weights.cpp; prints the error after each epoch.
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>
#include "front/main.h"
#include "seam/engine.h"
#include "tools/tuner.h"

namespace {

const char* const USAGE =
    "usage: varox-tune [options] DATA...\n"
    "  -h, --help        this text\n"
    "  --epochs N        passes over the data (default 300)\n"
    "  --seed N          orders the samples: the held-out share and the batches (default 1)\n"
    "  --threads N       threads (default 2); the weights do not depend on it\n"
    "  --batch N         samples per step, 0 for all of them (default 0)\n"
    "  --rate X          Adam's step in centipawns (default 1)\n"
    "  --decay X         the step is multiplied by X after each epoch (default 1)\n"
    "  --score-weight X  share of the search's score in the target, 0 to 1 (default 0)\n"
    "  --hold-out X      share of the samples, the last ones, measured but not fitted, 0 to 0.5\n"
    "                    (default 0)\n"
    "  --prior X         error added per weight 100 centipawns off its start (default 0)\n"
    "  --mirror          keeps the boards of 64 squares symmetric from file to file\n"
    "  --limit N         only the first N lines of the data\n"
    "  --k X             the sigmoid's scale, instead of fitting it\n"
    "  --note TEXT       a line about the data for the generated file's comment\n"
    "  --output FILE     the weights file (default searcher2/eval_weights.cpp)\n"
    "  --log FILE        the lines printed, also into FILE\n";

struct Options {
    tune::Settings           settings;
    std::int64_t             limit = 0;
    double                   k     = 0;
    std::string              note;
    std::string              output = "searcher2/eval_weights.cpp";
    std::string              log;
    std::vector<std::string> data;
};

[[noreturn]] void usage_error(const std::string& what) {
    std::fprintf(stderr, "varox-tune: %s\n%s", what.c_str(), USAGE);
    std::exit(2);
}

double number(const char* text, const char* name, double low, double high) {
    char*        end   = nullptr;
    const double value = std::strtod(text, &end);
    if (end == text || *end || !(value >= low && value <= high))
        usage_error(std::string("bad value for ") + name + ": " + text);
    return value;
}

Options parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(USAGE, stdout);
            std::exit(0);
        }
        if (arg.rfind("--", 0) != 0) {
            o.data.push_back(arg);
            continue;
        }
        if (arg == "--mirror") {
            o.settings.mirror = true;
            continue;
        }
        if (i + 1 >= argc)
            usage_error(arg + " needs a value");
        const char* value = argv[++i];
        if (arg == "--epochs")
            o.settings.epochs = int(number(value, "--epochs", 0, 1e6));
        else if (arg == "--seed")
            o.settings.seed = std::uint64_t(number(value, "--seed", 0, 1e18));
        else if (arg == "--threads")
            o.settings.threads = int(number(value, "--threads", 1, 256));
        else if (arg == "--batch")
            o.settings.batch = std::size_t(number(value, "--batch", 0, 1e12));
        else if (arg == "--rate")
            o.settings.rate = number(value, "--rate", 0, 1e3);
        else if (arg == "--decay")
            o.settings.decay = number(value, "--decay", 0, 1);
        else if (arg == "--score-weight")
            o.settings.score_weight = number(value, "--score-weight", 0, 1);
        else if (arg == "--hold-out")
            o.settings.hold_out = number(value, "--hold-out", 0, 0.5);
        else if (arg == "--prior")
            o.settings.prior = number(value, "--prior", 0, 1);
        else if (arg == "--limit")
            o.limit = std::int64_t(number(value, "--limit", 0, 1e15));
        else if (arg == "--k")
            o.k = number(value, "--k", 1e-3, 100);
        else if (arg == "--note")
            o.note = value;
        else if (arg == "--output")
            o.output = value;
        else if (arg == "--log")
            o.log = value;
        else
            usage_error("unknown option " + arg);
    }
    if (o.data.empty())
        usage_error("no data file");
    return o;
}

// Refuses an output file that cannot be written, before the fit: a fit is lost where its
// weights cannot be written at the end. The test opens the file for appending, which leaves a
// file that is there as it was; a file made by the test goes again.
void check_output(const std::string& path) {
    const bool       existed = access(path.c_str(), F_OK) == 0;
    std::FILE* const f       = std::fopen(path.c_str(), "a");
    if (!f) {
        std::fprintf(stderr, "varox-tune: cannot write %s: %s\n", path.c_str(),
                     std::strerror(errno));
        std::exit(2);
    }
    std::fclose(f);
    if (!existed)
        std::remove(path.c_str());
}

// Prints a line, and writes it into the log file if there is one.
struct Printer {
    std::FILE* log = nullptr;
    void       line(const char* format, auto... values) {
              char text[512];
              std::snprintf(text, sizeof text, format, values...);
              std::printf("%s\n", text);
              std::fflush(stdout);
              if (log) {
                  std::fprintf(log, "%s\n", text);
                  std::fflush(log);
        }
    }
};

int run(int argc, char** argv) {
    const Options o = parse(argc, argv);
    check_output(o.output);
    Printer out;
    if (!o.log.empty() && !(out.log = std::fopen(o.log.c_str(), "w")))
        throw std::runtime_error("cannot write " + o.log);
    std::string command = "varox-tune";
    for (int i = 1; i < argc; ++i)
        command += std::string(" ") + argv[i];
    out.line("%s", command.c_str());

    // 1. The quiet leaves of the labelled positions.
    start_engine(TABLE_MIN_MB);
    const auto    began = std::chrono::steady_clock::now();
    tune::DataSet data  = tune::load_data(o.data, o.settings.threads, o.limit);
    const double  load_seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    out.line("%lld lines: %zu positions, %lld unreadable, %lld ending in a mate, %lld mismatched "
             "(%.1f s, %zu counts)",
             (long long)data.lines, data.samples.size(), (long long)data.unreadable,
             (long long)data.mated, (long long)data.mismatched, load_seconds, data.entries.size());
    if (data.mismatched)
        throw std::runtime_error("the traced evaluation differs from the engine's: no fit");
    if (data.samples.empty())
        throw std::runtime_error("no positions");

    // 2. The sigmoid's scale on the starting weights, then the weights.
    const tune::Parameters start       = tune::parameters_of(varox2::eval_weights);
    const int              t           = o.settings.threads;
    const double           k           = o.k > 0 ? o.k : tune::fit_k(data, start, t);
    const std::size_t      n           = data.samples.size();
    const double           start_error = tune::mean_error(data, 0, n, start, k, t, true);
    out.line("k %.4f%s: error %.6f of the starting weights against the results", k,
             o.k > 0 ? " (given)" : "", start_error);
    const tune::Parameters fitted =
        tune::fit(data, start, k, o.settings, [&](const tune::EpochReport& r) {
            out.line("epoch %d error %.6f held-out %.6f (%.1f s)", r.epoch, r.train, r.held_out,
                     r.seconds);
        });

    // 3. The rounded weights, measured, and their file.
    const varox2::EvalWeights weights = tune::rounded_weights(fitted);
    const tune::Parameters    rounded = tune::parameters_of(weights);
    const std::size_t         held    = tune::held_out_count(n, o.settings.hold_out);
    // Against the results, on the fitted share, as the starting weights were measured.
    const double before      = tune::mean_error(data, 0, n - held, start, k, t, true);
    const double train_error = tune::mean_error(data, 0, n - held, rounded, k, t, true);
    const double held_error  = tune::mean_error(data, n - held, n, rounded, k, t, true);
    const double held_before = tune::mean_error(data, n - held, n, start, k, t, true);
    out.line("rounded weights: error %.6f against the results (%.6f before), held-out %.6f "
             "(%.6f before)",
             train_error, before, held_error, held_before);

    std::vector<std::string> made_by = {command};
    if (!o.note.empty())
        made_by.push_back(o.note);
    char summary[256];
    std::snprintf(summary, sizeof summary,
                  "%zu positions of %lld lines%s; k %.4f; error against the results %.6f of the "
                  "starting weights, %.6f of these",
                  n, (long long)data.lines, held ? " (the fitted share of them)" : "", k, before,
                  train_error);
    made_by.push_back(summary);
    std::ofstream file(o.output);
    file << tune::weights_source(weights, made_by);
    if (!file.flush())
        throw std::runtime_error("cannot write " + o.output);
    out.line("wrote %s", o.output.c_str());
    if (out.log)
        std::fclose(out.log);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "varox-tune: %s\n", e.what());
        return 1;
    }
}

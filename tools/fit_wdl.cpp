// varox-fit-wdl [options] DATA...: fits varox 2's model of the chances of a win, a draw and a
// loss (searcher2/wdl.h) to the results of its games, lines "FEN | score | result" as "varox2
// datagen" writes them (score and result from White's view), and prints the fitted numbers and
// the calibration: in bins of the score, the chances the model gives against the results
// found. With --output it writes the numbers as searcher2/wdl_model.cpp.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include "searcher2/wdl.h"

namespace {

using varox2::WdlModel;

const char* const USAGE =
    "usage: varox-fit-wdl [options] DATA...\n"
    "  --lines N        fit the first N whole lines of each file (default 100000)\n"
    "  --check-lines N  measure the calibration on the N whole lines after those (default 0:\n"
    "                   on the lines fitted)\n"
    "  --note TEXT      a line about the data for the written file's comment\n"
    "  --output FILE    write the fitted model there (searcher2/wdl_model.cpp)\n";

[[noreturn]] void usage_error(const std::string& what) {
    std::fprintf(stderr, "varox-fit-wdl: %s\n%s", what.c_str(), USAGE);
    std::exit(2);
}

// One position: its score for White, its material as the model counts it, and the game's
// result for White (0 loss, 1 draw, 2 win).
struct Sample {
    int score;
    int material;
    int result;
};

// Reads one line; false for a line the file does not end (one still being written) or one of
// another form.
bool parse_line(const std::string& line, Sample& s) {
    const std::size_t bar1 = line.find(" | ");
    const std::size_t bar2 = bar1 == std::string::npos ? bar1 : line.find(" | ", bar1 + 3);
    if (bar2 == std::string::npos)
        return false;
    s.material = 0;
    for (std::size_t i = 0; i < bar1 && line[i] != ' '; ++i)
        switch (line[i] | 0x20) {
        case 'p':
            s.material += 1;
            break;
        case 'n':
        case 'b':
            s.material += 3;
            break;
        case 'r':
            s.material += 5;
            break;
        case 'q':
            s.material += 9;
            break;
        default:
            break;
        }
    char*        end    = nullptr;
    const long   score  = std::strtol(line.c_str() + bar1 + 3, &end, 10);
    const double result = std::strtod(line.c_str() + bar2 + 3, &end);
    if (result != 0.0 && result != 0.5 && result != 1.0)
        return false;
    s.score  = int(score);
    s.result = int(result * 2);
    return true;
}

// The whole lines `from` to `from + count` (from 0) of the file, those that read.
void read_lines(const std::string& path, long from, long count, std::vector<Sample>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        usage_error("cannot read " + path);
    std::string line;
    long        n = 0;
    while (n < from + count && std::getline(in, line)) {
        // A last line without its end is being written: not whole.
        if (in.eof())
            break;
        Sample s;
        if (n++ >= from && parse_line(line, s))
            out.push_back(s);
    }
}

constexpr int PARAMETERS = 8;

WdlModel model_of(const double* p) {
    WdlModel m;
    for (int k = 0; k < 4; ++k) {
        m.centre[k] = p[k];
        m.width[k]  = p[4 + k];
    }
    return m;
}

// The mean negative log-likelihood of the results, and its gradient into `grad`.
double loss(const std::vector<Sample>& data, const double* p, double* grad) {
    double sum = 0, g[PARAMETERS] = {};
    for (const Sample& s : data) {
        const double x =
            (std::clamp(s.material, varox2::WDL_MATERIAL_MIN, varox2::WDL_MATERIAL_MAX) - 40) /
            40.0;
        const double powers[4] = {1, x, x * x, x * x * x};
        double       centre = 0, width = 0;
        for (int k = 0; k < 4; ++k) {
            centre += p[k] * powers[k];
            width += p[4 + k] * powers[k];
        }
        if (width < 1)
            return INFINITY;
        const double zw = (s.score - centre) / width, zl = (-s.score - centre) / width;
        // A draw has no chance when the centre falls below 0: the two curves overlap. Far from
        // the centre the chances are held above 0, as a game result may still surprise.
        if (centre < 0)
            return INFINITY;
        const double pw = std::max(1 / (1 + std::exp(-zw)), 1e-15);
        const double pl = std::max(1 / (1 + std::exp(-zl)), 1e-15);
        const double pd = std::max(1 - pw - pl, 1e-15);
        // d pw / d centre and d pw / d width; the same for pl.
        const double dw_c = -pw * (1 - pw) / width, dw_w = -pw * (1 - pw) * zw / width;
        const double dl_c = -pl * (1 - pl) / width, dl_w = -pl * (1 - pl) * zl / width;
        double       d_c, d_w;
        if (s.result == 2) {
            sum -= std::log(pw);
            d_c = -dw_c / pw;
            d_w = -dw_w / pw;
        } else if (s.result == 0) {
            sum -= std::log(pl);
            d_c = -dl_c / pl;
            d_w = -dl_w / pl;
        } else {
            sum -= std::log(pd);
            d_c = (dw_c + dl_c) / pd;
            d_w = (dw_w + dl_w) / pd;
        }
        for (int k = 0; k < 4; ++k) {
            g[k] += d_c * powers[k];
            g[4 + k] += d_w * powers[k];
        }
    }
    for (int k = 0; k < PARAMETERS; ++k)
        grad[k] = g[k] / double(data.size());
    return sum / double(data.size());
}

// Minimises the loss from p by BFGS with a backtracking line search.
double fit(const std::vector<Sample>& data, double* p) {
    double h[PARAMETERS][PARAMETERS] = {}; // the inverse Hessian's estimate
    for (int i = 0; i < PARAMETERS; ++i)
        h[i][i] = 1e3;
    double g[PARAMETERS];
    double f = loss(data, p, g);
    for (int iteration = 0; iteration < 500; ++iteration) {
        double d[PARAMETERS] = {}, slope = 0;
        for (int i = 0; i < PARAMETERS; ++i) {
            for (int j = 0; j < PARAMETERS; ++j)
                d[i] -= h[i][j] * g[j];
            slope += d[i] * g[i];
        }
        if (slope >= 0) { // not a descent: start the estimate again
            for (int i = 0; i < PARAMETERS; ++i)
                for (int j = 0; j < PARAMETERS; ++j)
                    h[i][j] = i == j ? 1e3 : 0;
            continue;
        }
        double step = 1, next[PARAMETERS], g_next[PARAMETERS], f_next = INFINITY;
        for (; step > 1e-12; step /= 2) {
            for (int i = 0; i < PARAMETERS; ++i)
                next[i] = p[i] + step * d[i];
            f_next = loss(data, next, g_next);
            if (f_next <= f + 1e-4 * step * slope)
                break;
        }
        if (!(f_next < f) || f - f_next < 1e-13)
            break;
        double s[PARAMETERS], y[PARAMETERS], sy = 0;
        for (int i = 0; i < PARAMETERS; ++i) {
            s[i] = next[i] - p[i];
            y[i] = g_next[i] - g[i];
            sy += s[i] * y[i];
        }
        if (sy > 1e-18) {
            double hy[PARAMETERS] = {}, yhy = 0;
            for (int i = 0; i < PARAMETERS; ++i)
                for (int j = 0; j < PARAMETERS; ++j)
                    hy[i] += h[i][j] * y[j];
            for (int i = 0; i < PARAMETERS; ++i)
                yhy += y[i] * hy[i];
            for (int i = 0; i < PARAMETERS; ++i)
                for (int j = 0; j < PARAMETERS; ++j)
                    h[i][j] +=
                        (sy + yhy) * s[i] * s[j] / (sy * sy) - (hy[i] * s[j] + s[i] * hy[j]) / sy;
        }
        std::copy(next, next + PARAMETERS, p);
        std::copy(g_next, g_next + PARAMETERS, g);
        f = f_next;
    }
    return f;
}

// The calibration: in bins of White's score (or of the material), the positions, the chances
// the model gives and the results found, in per mille.
void print_calibration(const std::vector<Sample>& data, const WdlModel& m, bool by_material) {
    static constexpr int SCORES[]   = {-100000, -800, -400, -250, -150, -100, -60, -30, -10,
                                       10,      30,   60,   100,  150,  250,  400, 800, 100000};
    static constexpr int MATERIAL[] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 72, 100000};
    const int* const     EDGES      = by_material ? MATERIAL : SCORES;
    const int            BINS       = by_material ? int(sizeof MATERIAL / sizeof MATERIAL[0]) - 1
                                                  : int(sizeof SCORES / sizeof SCORES[0]) - 1;
    std::printf("%-16s %9s  %-17s %-17s\n", by_material ? "material" : "score (White's)",
                "positions", "model W D L", "games W D L");
    for (int b = 0; b < BINS; ++b) {
        double predicted[3] = {}, found[3] = {};
        long   n = 0;
        for (const Sample& s : data) {
            const int x = by_material ? s.material : s.score;
            if (x < EDGES[b] || x >= EDGES[b + 1])
                continue;
            const varox2::WdlChances c = varox2::wdl_chances(m, s.score, s.material);
            predicted[0] += c.win;
            predicted[1] += c.draw;
            predicted[2] += c.loss;
            found[2 - s.result] += 1;
            ++n;
        }
        if (n == 0)
            continue;
        char range[32];
        if (b == 0)
            std::snprintf(range, sizeof range, "below %d", EDGES[1]);
        else if (b == BINS - 1)
            std::snprintf(range, sizeof range, "%d and more", EDGES[b]);
        else
            std::snprintf(range, sizeof range, "%d to %d", EDGES[b], EDGES[b + 1] - 1);
        std::printf("%-16s %9ld  %4.0f %4.0f %4.0f    %4.0f %4.0f %4.0f\n", range, n,
                    1000 * predicted[0] / n, 1000 * predicted[1] / n, 1000 * predicted[2] / n,
                    1000 * found[0] / n, 1000 * found[1] / n, 1000 * found[2] / n);
    }
}

// Writes the words of `text` as comment lines of at most 100 columns, the first beginning
// with `first`, the others with `rest`.
void write_comment(FILE* out, const std::string& text, const std::string& first,
                   const std::string& rest) {
    std::string        line  = first, word;
    bool               empty = true;
    std::istringstream words(text);
    while (words >> word) {
        if (!empty && line.size() + 1 + word.size() > 100) {
            std::fprintf(out, "%s\n", line.c_str());
            line  = rest;
            empty = true;
        }
        line += (empty ? "" : " ") + word;
        empty = false;
    }
    std::fprintf(out, "%s\n", line.c_str());
}

void write_model(const std::string& path, const double* p, const std::string& command,
                 const std::string& note, long samples, double nll) {
    FILE* out = std::fopen(path.c_str(), "w");
    if (!out)
        usage_error("cannot write " + path);
    std::fprintf(out,
                 "// varox 2's model of the chances of a win, a draw and a loss (searcher2/wdl.h): "
                 "the\n"
                 "// coefficients of its centre and width, x^0 first.\n"
                 "// Generated: varox-fit-wdl (tools/fit_wdl.cpp) fits them to the results of "
                 "varox 2's games\n"
                 "// and writes this file; run it again rather than edit the numbers. This one "
                 "was made by\n");
    write_comment(out, command, "//   ", "//       ");
    if (!note.empty())
        write_comment(out, note, "// ", "// ");
    std::fprintf(out,
                 "// Fitted to %ld positions: mean negative log-likelihood of their results %.5f.\n"
                 "#include \"searcher2/wdl.h\"\n\n"
                 "namespace varox2 {\n\n"
                 "const WdlModel wdl_model = {\n"
                 "    .centre = {%.3f, %.3f, %.3f, %.3f},\n"
                 "    .width  = {%.3f, %.3f, %.3f, %.3f},\n"
                 "};\n\n"
                 "} // namespace varox2\n",
                 samples, nll, p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]);
    std::fclose(out);
}

} // namespace

int main(int argc, char** argv) {
    long                     lines = 100000, check_lines = 0;
    std::string              note, output, command = "varox-fit-wdl";
    std::vector<std::string> files;
    // The command as the written file names it: without the note (which it writes apart) and
    // the file's own name.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--", 0) != 0) {
            files.push_back(arg);
            command += " " + arg;
            continue;
        }
        if (i + 1 >= argc)
            usage_error(arg + " needs a value");
        const std::string value = argv[++i];
        if (arg != "--note" && arg != "--output")
            command += " " + arg + " " + value;
        if (arg == "--lines")
            lines = std::atol(value.c_str());
        else if (arg == "--check-lines")
            check_lines = std::atol(value.c_str());
        else if (arg == "--note")
            note = value;
        else if (arg == "--output")
            output = value;
        else
            usage_error("unknown option " + arg);
    }
    if (files.empty() || lines <= 0 || check_lines < 0)
        usage_error("no data");

    std::vector<Sample> data, check;
    for (const std::string& f : files) {
        const std::size_t before = data.size();
        read_lines(f, 0, lines, data);
        const std::size_t fitted = data.size() - before;
        std::size_t       held   = check.size();
        if (check_lines > 0)
            read_lines(f, lines, check_lines, check);
        held = check.size() - held;
        std::printf("%s: %zu positions fitted, %zu held out\n", f.c_str(), fitted, held);
    }
    if (data.empty())
        usage_error("no positions read");

    // From the model in use; its fit is the first line printed.
    double p[PARAMETERS], g[PARAMETERS];
    for (int k = 0; k < 4; ++k) {
        p[k]     = varox2::wdl_model.centre[k];
        p[4 + k] = varox2::wdl_model.width[k];
    }
    const double start = loss(data, p, g);
    if (!std::isfinite(start)) {
        std::fill(p, p + PARAMETERS, 0.0);
        p[0] = 150;
        p[4] = 100;
    }
    const double nll = fit(data, p);
    std::printf("mean negative log-likelihood: %.5f with the model in use, %.5f fitted\n", start,
                nll);
    std::printf("centre: %.3f %.3f %.3f %.3f\nwidth:  %.3f %.3f %.3f %.3f\n", p[0], p[1], p[2],
                p[3], p[4], p[5], p[6], p[7]);
    const WdlModel fitted = model_of(p);
    std::printf("calibration on the %s:\n", check.empty() ? "positions fitted" : "held-out lines");
    print_calibration(check.empty() ? data : check, fitted, false);
    print_calibration(check.empty() ? data : check, fitted, true);
    if (!output.empty()) {
        write_model(output, p, command, note, long(data.size()), nll);
        std::printf("written: %s\n", output.c_str());
    }
}

// varox-tune's parts: quiet leaves and their term counts, the error and its gradient, the fit of
// the sigmoid's scale and of the weights, the generated weights file.
#include "tools/tuner.h"
#include <algorithm>
#include <barrier>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string_view>
#include <thread>
#include "core/attacks.h"
#include "core/move.h"
#include "core/position.h"
#include "front/setup.h"
#include "movegen/gen.h"
#include "searcher2/search.h"
#include "searcher2/see.h"

namespace tune {

namespace {

// ---- Threads -------------------------------------------------------------------------------

// A fixed team of threads, the caller's among them, that runs a job on numbered parts: thread t
// takes parts t, t + threads, ... Which thread runs a part never changes what the part computes.
class Team {
  public:
    explicit Team(int threads) : count(std::max(1, threads)), start(count), done(count) {
        for (int t = 1; t < count; ++t)
            helpers.emplace_back([this, t] { serve(t); });
    }
    ~Team() {
        quit = true;
        start.arrive_and_wait();
        for (std::thread& h : helpers)
            h.join();
    }
    Team(const Team&)            = delete;
    Team& operator=(const Team&) = delete;

    // Runs job(part) for every part in [0, parts) and returns when all are done.
    void run(int parts, const std::function<void(int)>& job) {
        current    = &job;
        part_count = parts;
        start.arrive_and_wait();
        work(0);
        done.arrive_and_wait();
    }

  private:
    void work(int t) {
        for (int p = t; p < part_count; p += count)
            (*current)(p);
    }
    void serve(int t) {
        for (;;) {
            start.arrive_and_wait();
            if (quit)
                return;
            work(t);
            done.arrive_and_wait();
        }
    }

    int                             count;
    std::barrier<>                  start;
    std::barrier<>                  done;
    std::vector<std::thread>        helpers;
    const std::function<void(int)>* current    = nullptr;
    int                             part_count = 0;
    bool                            quit       = false;
};

// The parts a batch of samples is cut into: their gradients are added in this fixed order, so
// that the sum does not depend on the number of threads.
constexpr int PARTS = 16;

std::size_t part_begin(std::size_t first, std::size_t last, int part) {
    return first + (last - first) * std::size_t(part) / PARTS;
}

// splitmix64: a small generator whose sequence is the same on every machine.
struct Random {
    std::uint64_t state;
    std::uint64_t next() {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z               = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z               = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Fisher-Yates with this generator: std::shuffle's order differs between libraries.
    template <typename T> void shuffle(std::vector<T>& v) {
        for (std::size_t i = v.size(); i > 1; --i)
            std::swap(v[i - 1], v[next() % i]);
    }
};

// ---- Terms ---------------------------------------------------------------------------------

// Calls f(name, first entry, entries, is a table) for each term of `t`, an EvalTerms of any
// type, in the order of VAROX2_EVAL_TERMS.
template <typename Terms, typename F> void visit_terms(Terms& t, F&& f) {
    using varox2::DANGER_UNITS; // a table size in the list of terms
#define TUNE_VISIT_SCALAR(name) f(#name, &t.name, 1, false);
#define TUNE_VISIT_TABLE(name, entries) f(#name, t.name, entries, true);
    VAROX2_EVAL_TERMS(TUNE_VISIT_SCALAR, TUNE_VISIT_TABLE)
#undef TUNE_VISIT_SCALAR
#undef TUNE_VISIT_TABLE
}

// ---- Quiet leaves --------------------------------------------------------------------------

// The quiescence search's deepest ply: there it stands pat, in check or not.
constexpr int QUIESCENCE_PLIES = 30;
static_assert(QUIESCENCE_PLIES < int(sizeof Leaf::line / sizeof(Move)));

struct Line {
    int  length;
    Move moves[QUIESCENCE_PLIES + 1];
};

// Most valuable victim first, then least valuable attacker; queen promotions as captures of a
// queen.
int capture_order(Move m) {
    const int victim = move_promotion(m) ? piece_value[QUEEN] : piece_value[move_captured(m)];
    return 16 * victim - piece_value[move_moving(m) & TYPE];
}

// Captures only with stand pat, every evasion in check; fail-soft, with the principal variation
// in lines[ply].
int quiesce(varox2::Worker& w, int alpha, int beta, int ply, Line* lines) {
    lines[ply].length  = 0;
    const bool checked = in_check();
    int        best    = ply - MATE;
    if (!checked || ply >= QUIESCENCE_PLIES) {
        best = varox2::evaluate(w);
        if (best >= beta || ply >= QUIESCENCE_PLIES)
            return best;
        alpha = std::max(alpha, best);
    }

    ScoredMove* const first = w.lists[ply];
    ScoredMove* const end   = checked ? gen_evasions(first, ply) : gen_captures(first, ply);
    for (ScoredMove* s = first; s != end; ++s)
        s->score = capture_order(s->move);
    // Stable, so that equal moves keep the generator's order.
    std::stable_sort(first, end,
                     [](const ScoredMove& a, const ScoredMove& b) { return a.score > b.score; });

    for (ScoredMove* s = first; s != end; ++s) {
        const Move m = s->move;
        if (!checked && !varox2::see_ge(m, 0))
            continue;
        make_move(ply, m);
        const int value = -quiesce(w, -beta, -alpha, ply + 1, lines);
        unmake_move(ply, m);
        if (value <= best)
            continue;
        best = value;
        if (value > alpha) {
            Line&       line  = lines[ply];
            const Line& child = lines[ply + 1];
            line.moves[0]     = m;
            std::copy(child.moves, child.moves + child.length, line.moves + 1);
            line.length = child.length + 1;
            if (value >= beta)
                break;
            alpha = value;
        }
    }
    return best;
}

// The FEN, the score and the result of a line "FEN | score | result"; false if it is not one.
bool split_line(std::string_view text, std::string& fen, int& score, double& result) {
    const std::size_t bar1 = text.find('|');
    const std::size_t bar2 = bar1 == text.npos ? text.npos : text.find('|', bar1 + 1);
    if (bar2 == text.npos)
        return false;
    fen.assign(text.substr(0, bar1));
    const std::string rest(text.substr(bar1 + 1));
    char*             after = nullptr;
    score                   = int(std::strtol(rest.c_str(), &after, 10));
    if (after == rest.c_str())
        return false;
    const std::string last(text.substr(bar2 + 1));
    result = std::strtod(last.c_str(), &after);
    if (after == last.c_str())
        return false;
    return result == 0 || result == 0.5 || result == 1;
}

// The FEN reader keeps its messages and the move number in plain globals: one reader at a time.
std::mutex fen_lock;

// Sets this thread's board to the FEN; false if it is refused.
bool set_board(const std::string& fen) {
    {
        std::lock_guard<std::mutex> guard(fen_lock);
        if (!parse_fen(fen.c_str()))
            return false;
    }
    rebuild_position();
    const bool opponent_in_check = side_to_move == WHITE ? is_attacked(black_king_sq, WHITE)
                                                         : is_attacked(white_king_sq, BLACK);
    if (opponent_in_check)
        return false;
    if (!ep_square_legal())
        ep_square[0] = 0;
    return true;
}

// Appends the sample of one resolved line to `out`; counts what it skips.
void add_sample(DataSet& out, const Leaf& leaf, int score, double result) {
    if (!leaf.quiet) {
        ++out.mated;
        return;
    }
    const int rebuilt = varox2::score_from_trace(leaf.trace, varox2::eval_weights);
    const int at_root = leaf.plies % 2 ? -leaf.engine : leaf.engine;
    if (rebuilt != leaf.engine || at_root != leaf.score) {
        ++out.mismatched;
        return;
    }
    int index = 0;
    visit_terms(leaf.trace.counts, [&](const char*, const int* counts, int entries, bool) {
        for (int i = 0; i < entries; ++i, ++index)
            if (counts[i])
                out.entries.push_back({std::uint16_t(index), std::int16_t(counts[i])});
    });
    Sample s;
    s.result   = float(result);
    s.score    = float(score);
    s.target   = float(result);
    s.mg_share = float(leaf.trace.phase) / varox2::PHASE_MAX;
    s.eg_share = float(varox2::PHASE_MAX - leaf.trace.phase) / varox2::PHASE_MAX *
                 float(leaf.trace.scale) / varox2::SCALE_NORMAL;
    s.end = std::uint32_t(out.entries.size());
    out.samples.push_back(s);
}

// Resolves lines [first, last) on this thread into `out`.
void load_share(const std::vector<std::string>& lines, std::size_t first, std::size_t last,
                varox2::Worker& w, DataSet& out) {
    std::string fen;
    for (std::size_t i = first; i < last; ++i) {
        int    score;
        double result;
        ++out.lines;
        if (!split_line(lines[i], fen, score, result) || !set_board(fen)) {
            ++out.unreadable;
            continue;
        }
        add_sample(out, resolve(w), score, result);
    }
}

// Appends `part` to `data`, its entries' places moved behind those already there.
void append(DataSet& data, const DataSet& part) {
    const std::uint32_t base = std::uint32_t(data.entries.size());
    data.entries.insert(data.entries.end(), part.entries.begin(), part.entries.end());
    for (Sample s : part.samples) {
        s.end += base;
        data.samples.push_back(s);
    }
    data.lines += part.lines;
    data.unreadable += part.unreadable;
    data.mated += part.mated;
    data.mismatched += part.mismatched;
}

// Resolves the lines on `threads` threads, each a fixed share, each with a search thread's
// state of its own, and appends the shares in order.
void load_block(const std::vector<std::string>& lines, std::vector<varox2::Worker*>& workers,
                DataSet& data) {
    const std::size_t        n = lines.size();
    const std::size_t        t = workers.size();
    std::vector<DataSet>     parts(t);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < t; ++i)
        threads.emplace_back(
            [&, i] { load_share(lines, n * i / t, n * (i + 1) / t, *workers[i], parts[i]); });
    for (std::thread& th : threads)
        th.join();
    for (const DataSet& part : parts)
        append(data, part);
}

// Lines read and resolved at a time: the whole file need not be held as text.
constexpr std::size_t BLOCK_LINES = 1 << 16;

struct Workers {
    std::vector<varox2::Worker*> list;
    explicit Workers(int threads) {
        for (int i = 0; i < std::max(1, threads); ++i) {
            list.push_back(new varox2::Worker());
            varox2::clear_worker(*list.back());
        }
    }
    ~Workers() {
        for (varox2::Worker* w : list)
            delete w;
    }
};

// The pairs of parameters of the boards' squares mirrored from file to file (a1 and h1, ...),
// for the fit that keeps the boards symmetric.
std::vector<std::pair<int, int>> mirrored_parameters() {
    std::vector<std::pair<int, int>> pairs;
    for (const Term& term : terms())
        if (term.entries == 64)
            for (int sq = 0; sq < 64; ++sq)
                if ((sq & 7) < 4)
                    for (int half = 0; half < 2; ++half)
                        pairs.emplace_back(2 * (term.first + sq) + half,
                                           2 * (term.first + (sq ^ 7)) + half);
    return pairs;
}

// ---- The error -----------------------------------------------------------------------------

constexpr double LN10 = 2.302585092994045684;

// The sum of squared errors of samples [first, last), and with `gradient` the gradient of that
// sum added to it.
double error_sum(const DataSet& data, std::size_t first, std::size_t last, const double* p,
                 double k, bool of_result, double* gradient) {
    double sum = 0;
    for (std::size_t i = first; i < last; ++i) {
        const Sample&      s     = data.samples[i];
        const Entry* const begin = data.entries.data() + data.begin_of(i);
        const Entry* const end   = data.entries.data() + s.end;
        double             mg = 0, eg = 0;
        for (const Entry* e = begin; e != end; ++e) {
            mg += p[2 * e->index] * e->count;
            eg += p[2 * e->index + 1] * e->count;
        }
        const double eval = s.mg_share * mg + s.eg_share * eg;
        const double pred = sigmoid(k, eval);
        const double diff = pred - (of_result ? s.result : s.target);
        sum += diff * diff;
        if (!gradient)
            continue;
        const double g  = 2 * diff * pred * (1 - pred) * k * LN10 / 400;
        const double gm = g * s.mg_share, ge = g * s.eg_share;
        for (const Entry* e = begin; e != end; ++e) {
            gradient[2 * e->index] += gm * e->count;
            gradient[2 * e->index + 1] += ge * e->count;
        }
    }
    return sum;
}

// The samples of `from` in the order of `order`.
DataSet reordered(const DataSet& from, const std::vector<std::uint32_t>& order) {
    DataSet to;
    to.lines      = from.lines;
    to.unreadable = from.unreadable;
    to.mated      = from.mated;
    to.mismatched = from.mismatched;
    to.samples.reserve(from.samples.size());
    to.entries.reserve(from.entries.size());
    for (std::uint32_t i : order) {
        const std::uint32_t begin = from.begin_of(i);
        to.entries.insert(to.entries.end(), from.entries.begin() + begin,
                          from.entries.begin() + from.samples[i].end);
        Sample s = from.samples[i];
        s.end    = std::uint32_t(to.entries.size());
        to.samples.push_back(s);
    }
    return to;
}

// ---- The generated file --------------------------------------------------------------------

// `text` behind "// ", cut at blanks into lines of at most 100 columns, the later ones indented.
void write_comment(std::string& out, const std::string& text) {
    constexpr std::size_t COLUMNS = 100;
    std::string           line    = "//";
    std::size_t           pos     = 0;
    while (pos < text.size()) {
        std::size_t next = text.find(' ', pos);
        if (next == text.npos)
            next = text.size();
        const std::string word = text.substr(pos, next - pos);
        pos                    = next + 1;
        if (word.empty())
            continue;
        if (line.size() > 6 && line.size() + 1 + word.size() > COLUMNS) {
            out += line + "\n";
            line = "//    ";
        }
        line += " " + word;
    }
    out += line + "\n";
}

int digits(int v) {
    return int(std::to_string(v).size());
}

std::string packed(int mg, int eg, int mg_width, int eg_width) {
    char text[64];
    std::snprintf(text, sizeof text, "S(%*d, %*d)", mg_width, mg, eg_width, eg);
    return text;
}

} // namespace

// ---- The weights as one list ---------------------------------------------------------------

const std::vector<Term>& terms() {
    static const std::vector<Term> list = [] {
        std::vector<Term>   out;
        varox2::EvalWeights shape{};
        int                 first = 0;
        visit_terms(shape, [&](const char* name, varox2::Score*, int entries, bool table) {
            out.push_back({name, first, entries, table});
            first += entries;
        });
        return out;
    }();
    return list;
}

int weight_count() {
    const Term& last = terms().back();
    return last.first + last.entries;
}

Parameters parameters_of(const varox2::EvalWeights& weights) {
    Parameters out;
    visit_terms(weights, [&](const char*, const varox2::Score* values, int entries, bool) {
        for (int i = 0; i < entries; ++i) {
            out.push_back(varox2::mg_value(values[i]));
            out.push_back(varox2::eg_value(values[i]));
        }
    });
    return out;
}

varox2::EvalWeights rounded_weights(const Parameters& parameters) {
    varox2::EvalWeights out{};
    std::size_t         at = 0;
    visit_terms(out, [&](const char*, varox2::Score* values, int entries, bool) {
        for (int i = 0; i < entries; ++i, at += 2)
            values[i] =
                varox2::S(int(std::lround(parameters[at])), int(std::lround(parameters[at + 1])));
    });
    return out;
}

// ---- Labelled positions --------------------------------------------------------------------

Leaf resolve(varox2::Worker& w) {
    Line lines[QUIESCENCE_PLIES + 2];
    Leaf leaf{};
    leaf.score = quiesce(w, -INFINITE, INFINITE, 0, lines);
    leaf.quiet = std::abs(leaf.score) < MATE_BOUND;
    leaf.plies = lines[0].length;
    std::copy(lines[0].moves, lines[0].moves + leaf.plies, leaf.line);
    for (int ply = 0; ply < leaf.plies; ++ply)
        make_move(ply, leaf.line[ply]);
    leaf.engine = varox2::evaluate(w);
    varox2::evaluate(w, leaf.trace);
    for (int ply = leaf.plies - 1; ply >= 0; --ply)
        unmake_move(ply, leaf.line[ply]);
    return leaf;
}

DataSet load_lines(const std::vector<std::string>& lines, int threads) {
    Workers workers(threads);
    DataSet data;
    load_block(lines, workers.list, data);
    return data;
}

DataSet load_data(const std::vector<std::string>& files, int threads, std::int64_t limit) {
    Workers                  workers(threads);
    DataSet                  data;
    std::vector<std::string> block;
    std::int64_t             taken = 0;
    for (const std::string& name : files) {
        std::ifstream in(name);
        if (!in)
            throw std::runtime_error("cannot read " + name);
        std::string line;
        while ((limit <= 0 || taken < limit) && std::getline(in, line)) {
            if (line.empty())
                continue;
            block.push_back(line);
            ++taken;
            if (block.size() == BLOCK_LINES) {
                load_block(block, workers.list, data);
                block.clear();
            }
        }
    }
    load_block(block, workers.list, data);
    if (data.entries.size() > UINT32_MAX)
        throw std::runtime_error("too many positions");
    return data;
}

double evaluation(const DataSet& data, std::size_t i, const Parameters& parameters) {
    double mg = 0, eg = 0;
    for (std::uint32_t e = data.begin_of(i); e < data.samples[i].end; ++e) {
        mg += parameters[2 * data.entries[e].index] * data.entries[e].count;
        eg += parameters[2 * data.entries[e].index + 1] * data.entries[e].count;
    }
    return data.samples[i].mg_share * mg + data.samples[i].eg_share * eg;
}

// ---- The fit -------------------------------------------------------------------------------

std::size_t held_out_count(std::size_t samples, double share) {
    return std::size_t(double(samples) * share);
}

double sigmoid(double k, double score) {
    return 1 / (1 + std::exp(-k * score * LN10 / 400));
}

double mean_error(const DataSet& data, std::size_t first, std::size_t last,
                  const Parameters& parameters, double k, int threads, bool of_result) {
    if (last <= first)
        return 0;
    double sums[PARTS] = {};
    Team   team(threads);
    team.run(PARTS, [&](int part) {
        sums[part] =
            error_sum(data, part_begin(first, last, part), part_begin(first, last, part + 1),
                      parameters.data(), k, of_result, nullptr);
    });
    double sum = 0;
    for (double s : sums)
        sum += s;
    return sum / double(last - first);
}

double fit_k(const DataSet& data, const Parameters& parameters, int threads) {
    // The evaluations stay as they are while k moves: compute them once.
    const std::size_t   n = data.samples.size();
    std::vector<double> evals(n);
    {
        Team team(threads);
        team.run(PARTS, [&](int part) {
            for (std::size_t i = part_begin(0, n, part); i < part_begin(0, n, part + 1); ++i)
                evals[i] = evaluation(data, i, parameters);
        });
    }
    auto error = [&](double k) {
        double sum = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const double diff = sigmoid(k, evals[i]) - data.samples[i].result;
            sum += diff * diff;
        }
        return n ? sum / double(n) : 0;
    };
    // A scan, then finer scans around the best of each.
    double best = 1, best_error = error(best);
    double low = 0.05, high = 4, step = 0.05;
    for (int round = 0; round < 4; ++round) {
        for (double k = low; k <= high + step / 2; k += step) {
            const double e = error(k);
            if (e < best_error)
                best = k, best_error = e;
        }
        low  = std::max(step / 10, best - step);
        high = best + step;
        step /= 10;
    }
    return best;
}

Parameters fit(DataSet& data, const Parameters& start, double k, const Settings& settings,
               const std::function<void(const EpochReport&)>& report) {
    using clock      = std::chrono::steady_clock;
    const auto began = clock::now();

    // 1. Targets; the last samples held out, the others in the order of the random seed.
    for (Sample& s : data.samples)
        s.target = float((1 - settings.score_weight) * s.result +
                         settings.score_weight * sigmoid(k, s.score));
    const std::size_t          n     = data.samples.size();
    const std::size_t          held  = held_out_count(n, settings.hold_out);
    const std::size_t          train = n - held;
    Random                     random{settings.seed};
    std::vector<std::uint32_t> order(n);
    for (std::size_t i = 0; i < n; ++i)
        order[i] = std::uint32_t(i);
    std::vector<std::uint32_t> train_order(order.begin(), order.begin() + std::ptrdiff_t(train));
    random.shuffle(train_order);
    std::copy(train_order.begin(), train_order.end(), order.begin());
    data                      = reordered(data, order);
    const std::size_t batch   = settings.batch ? std::min(settings.batch, train) : train;
    const std::size_t batches = batch ? (train + batch - 1) / batch : 0;

    // 2. Adam over every parameter; one gradient buffer per part of a batch. Mirrored, the
    // squares of each board's pair of files start at their mean and move by the mean gradient.
    const std::size_t                      size = start.size();
    const std::vector<std::pair<int, int>> pairs =
        settings.mirror ? mirrored_parameters() : std::vector<std::pair<int, int>>{};
    Parameters origin = start;
    for (const auto& [a, b] : pairs)
        origin[a] = origin[b] = (start[a] + start[b]) / 2;
    Parameters          p = origin;
    std::vector<double> m(size), v(size), gradient(size);
    std::vector<double> part_gradients(PARTS * size);
    double              part_errors[PARTS];
    constexpr double    BETA1 = 0.9, BETA2 = 0.999, EPSILON = 1e-8;
    double              rate = settings.rate, beta1_power = 1, beta2_power = 1;
    // The gradient of settings.prior * ((p - start) / 100)^2.
    const double             prior = 2 * settings.prior / (100.0 * 100.0);
    std::vector<std::size_t> batch_order(batches);
    for (std::size_t b = 0; b < batches; ++b)
        batch_order[b] = b;

    Team team(settings.threads);
    for (int epoch = 1; epoch <= settings.epochs; ++epoch) {
        if (batches > 1)
            random.shuffle(batch_order);
        double epoch_error = 0;
        for (std::size_t b : batch_order) {
            const std::size_t first = b * batch, last = std::min(train, first + batch);
            team.run(PARTS, [&](int part) {
                double* g = part_gradients.data() + std::size_t(part) * size;
                std::fill(g, g + size, 0.0);
                part_errors[part] =
                    error_sum(data, part_begin(first, last, part),
                              part_begin(first, last, part + 1), p.data(), k, false, g);
            });
            std::fill(gradient.begin(), gradient.end(), 0.0);
            for (int part = 0; part < PARTS; ++part) {
                const double* g = part_gradients.data() + std::size_t(part) * size;
                for (std::size_t i = 0; i < size; ++i)
                    gradient[i] += g[i];
                epoch_error += part_errors[part];
            }
            for (const auto& [left, right] : pairs)
                gradient[left] = gradient[right] = (gradient[left] + gradient[right]) / 2;
            beta1_power *= BETA1;
            beta2_power *= BETA2;
            const double step  = rate * std::sqrt(1 - beta2_power) / (1 - beta1_power);
            const double scale = 1.0 / double(last - first);
            for (std::size_t i = 0; i < size; ++i) {
                const double g = gradient[i] * scale + prior * (p[i] - origin[i]);
                m[i]           = BETA1 * m[i] + (1 - BETA1) * g;
                v[i]           = BETA2 * v[i] + (1 - BETA2) * g * g;
                p[i] -= step * m[i] / (std::sqrt(v[i]) + EPSILON);
            }
        }
        rate *= settings.decay;
        EpochReport r;
        r.epoch    = epoch;
        r.train    = train ? epoch_error / double(train) : 0;
        r.held_out = mean_error(data, train, n, p, k, settings.threads);
        r.seconds  = std::chrono::duration<double>(clock::now() - began).count();
        report(r);
    }
    return p;
}

// ---- The generated file --------------------------------------------------------------------

std::string weights_source(const varox2::EvalWeights&      weights,
                           const std::vector<std::string>& made_by) {
    std::string out =
        "// varox 2's evaluation weights, S(middle game, end game) in centipawns: one entry per "
        "term of\n"
        "// VAROX2_EVAL_TERMS (searcher2/eval_weights.h), in its order; the tables of 64 are "
        "boards from\n"
        "// White's side, a1 first, a rank a line.\n"
        "// Generated: varox-tune (tools/tune.cpp) fits the weights to labelled positions and "
        "writes this\n"
        "// file; run it again rather than edit the numbers. This one was made by\n";
    for (const std::string& text : made_by)
        write_comment(out, text);
    out += "#include \"searcher2/eval_weights.h\"\n\n"
           "namespace varox2 {\n\n"
           "// clang-format off\n"
           "const EvalWeights eval_weights = {\n";
    visit_terms(weights, [&](const char* name, const varox2::Score* values, int entries,
                             bool table) {
        if (!table) {
            out += std::string("    .") + name + " = " +
                   packed(varox2::mg_value(values[0]), varox2::eg_value(values[0]), 0, 0) + ",\n";
            return;
        }
        int mg_width = 0, eg_width = 0;
        for (int i = 0; i < entries; ++i) {
            mg_width = std::max(mg_width, digits(varox2::mg_value(values[i])));
            eg_width = std::max(eg_width, digits(varox2::eg_value(values[i])));
        }
        out += std::string("    .") + name + " = {\n";
        for (int i = 0; i < entries; ++i) {
            out += i % 8 ? " " : "        ";
            out += packed(varox2::mg_value(values[i]), varox2::eg_value(values[i]), mg_width,
                          eg_width) +
                   ",";
            if (i % 8 == 7 || i == entries - 1)
                out += "\n";
        }
        out += "    },\n";
    });
    out += "};\n"
           "// clang-format on\n\n"
           "} // namespace varox2\n";
    return out;
}

} // namespace tune

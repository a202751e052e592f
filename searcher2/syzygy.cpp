// varox 2's endgame tables: the path's folders looked through and loaded, the probes of the
// search and of the root, and their results as scores. Debian's libfathom does the reading of
// the tables (built without VAROX_SYZYGY, varox 2 has none).
#include "searcher2/syzygy.h"
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include "core/attacks.h"
#include "core/text.h"
#include "movegen/gen.h"
#include "searcher2/tt.h"
#include "searcher2/worker.h"
#ifdef VAROX_SYZYGY
#include <tbprobe.h>
#endif

namespace varox2 {

int table_men         = 0;
int table_probe_depth = 1;

namespace {

// The library's five results, from the side to move's view.
enum : int { RESULT_LOSS, RESULT_BLESSED_LOSS, RESULT_DRAW, RESULT_CURSED_WIN, RESULT_WIN };
constexpr int NO_RESULT = -1;
#ifdef VAROX_SYZYGY
static_assert(RESULT_LOSS == TB_LOSS && RESULT_BLESSED_LOSS == TB_BLESSED_LOSS &&
              RESULT_DRAW == TB_DRAW && RESULT_CURSED_WIN == TB_CURSED_WIN && RESULT_WIN == TB_WIN);
#endif

bool fifty_move_rule = true;
int  probe_limit     = MAX_TABLE_MEN;
int  largest_table   = 0; // men of the largest table loaded; 0: none

// Debian's libfathom is built without locks: a table is set up at its first probe, whichever
// thread makes it, and the root probe is not safe on two threads at all (tbprobe.h says so).
// Every call into the library holds this lock.
std::mutex library_lock;

// ---- The library --------------------------------------------------------------------------

int men_on_board() {
    return std::popcount(piece_sets[WHITE] | piece_sets[BLACK]);
}

#ifdef VAROX_SYZYGY
// The men of the current Position as the library takes them: by colour, then by kind.
struct LibraryMen {
    std::uint64_t white, black, kings, queens, rooks, bishops, knights, pawns;
};

LibraryMen library_men() {
    const auto both = [](int type) { return piece_sets[WHITE | type] | piece_sets[BLACK | type]; };
    return {piece_sets[WHITE], piece_sets[BLACK], both(KING),   both(QUEEN),
            both(ROOK),        both(BISHOP),      both(KNIGHT), both(PAWN)};
}

// [the library's promotion, TB_PROMOTES_*] -> the promotion field of a Move.
constexpr int PROMOTION_OF[5] = {0, QUEEN, ROOK, BISHOP, KNIGHT};
#endif

// The win, draw or loss of the Position at `ply` as though its fifty-move count were 0, or
// NO_RESULT where no table holds it.
int library_result([[maybe_unused]] int ply) {
#ifdef VAROX_SYZYGY
    const LibraryMen            m = library_men();
    std::lock_guard<std::mutex> hold(library_lock);
    const unsigned              r =
        tb_probe_wdl(m.white, m.black, m.kings, m.queens, m.rooks, m.bishops, m.knights, m.pawns, 0,
                     0, unsigned(ep_square[ply]), side_to_move == WHITE);
    return r == TB_RESULT_FAILED ? NO_RESULT : int(r);
#else
    return NO_RESULT;
#endif
}

// A root move's result with the game's fifty-move count: the move's from, to and promotion
// fields (move_text_fields), its result and the plies from the root to the next capture or
// pawn move with the tables' best play after it.
struct MoveResult {
    Move fields;
    int  result;
    int  zeroing;
};

// The results of every legal move of the game position into `out`; returns their number, or
// -1 where the tables (the distance-to-zero ones among them) do not hold it.
int library_root_results([[maybe_unused]] MoveResult* out) {
#ifdef VAROX_SYZYGY
    const LibraryMen m = library_men();
    unsigned         results[TB_MAX_MOVES];
    unsigned         r;
    {
        std::lock_guard<std::mutex> hold(library_lock);
        r = tb_probe_root(m.white, m.black, m.kings, m.queens, m.rooks, m.bishops, m.knights,
                          m.pawns, unsigned(fifty[0]), 0, unsigned(ep_square[0]),
                          side_to_move == WHITE, results);
    }
    if (r == TB_RESULT_FAILED)
        return -1;
    int n = 0;
    for (; results[n] != TB_RESULT_FAILED && n < TB_MAX_MOVES - 1; ++n) {
        const unsigned x = results[n];
        out[n].fields    = Move(TB_GET_FROM(x)) | Move(TB_GET_TO(x)) << TO_SHIFT |
                        Move(PROMOTION_OF[TB_GET_PROMOTES(x) % 5]) << PROMOTION_SHIFT;
        out[n].result  = int(TB_GET_WDL(x));
        out[n].zeroing = int(TB_GET_DTZ(x));
    }
    return n;
#else
    return -1;
#endif
}

// Loads the tables of the folders in `path` (separated by ':'; empty: none); returns the men
// of the largest table, 0 for none. Debian's library cannot be set up afresh in every way (its
// tb_free breaks the next tb_init), and a new tb_init lets go of the tables it had: it is set
// up only for a path it does not have, and an empty path only stops the probes.
int library_load([[maybe_unused]] const std::string& path) {
    if (path.empty())
        return 0;
#ifdef VAROX_SYZYGY
    static std::string loaded_path;
    static int         loaded_men = 0;
    if (path == loaded_path)
        return loaded_men;
    std::lock_guard<std::mutex> hold(library_lock);
    loaded_path = path;
    // Its spurious "munmap: ..." lines (each table it lets go of) are not the user's concern.
    const int error_out = dup(STDERR_FILENO);
    const int nowhere   = open("/dev/null", O_WRONLY);
    if (error_out >= 0 && nowhere >= 0)
        dup2(nowhere, STDERR_FILENO);
    loaded_men = tb_init(path.c_str()) ? int(TB_LARGEST) : 0;
    if (error_out >= 0 && nowhere >= 0)
        dup2(error_out, STDERR_FILENO);
    for (const int fd : {error_out, nowhere})
        if (fd >= 0)
            close(fd);
    if (loaded_men == 0)
        print_line("info string SyzygyPath: the library could not load the tables");
    return loaded_men;
#else
    print_line("info string SyzygyPath: this varox2 was built without endgame tables");
    return 0;
#endif
}

// ---- The path -----------------------------------------------------------------------------

bool ends_with(const std::string& text, const char* end) {
    const std::size_t n = std::strlen(end);
    return text.size() >= n && text.compare(text.size() - n, n, end) == 0;
}

// Why the file at `file` cannot be the table its name says (`wdl`: a .rtbw file, else a
// .rtbz), or nullptr. A table's size is 16 more than a multiple of 64, and it begins with the
// four bytes of its kind; the library stops the program on some files that fail these.
const char* damage_of(const std::string& file, bool wdl) {
    static constexpr unsigned char WDL_MAGIC[4] = {0x71, 0xE8, 0x23, 0x5D};
    static constexpr unsigned char DTZ_MAGIC[4] = {0xD7, 0x66, 0x0C, 0xA5};
    const int                      fd           = open(file.c_str(), O_RDONLY);
    if (fd < 0)
        return "it cannot be read";
    struct stat   info;
    unsigned char magic[4];
    const char*   why = nullptr;
    if (fstat(fd, &info) != 0 || info.st_size % 64 != 16)
        why = "its size is not a table's";
    else if (read(fd, magic, 4) != 4 || std::memcmp(magic, wdl ? WDL_MAGIC : DTZ_MAGIC, 4) != 0)
        why = "it does not begin as a table does";
    close(fd);
    return why;
}

// The win/draw/loss tables in `folder`, or -1 (told) when it is left out: missing, without
// such tables, or with a damaged table file.
int look_through(const std::string& folder) {
    DIR* const dir = opendir(folder.c_str());
    if (!dir) {
        print_line("info string SyzygyPath: no folder %s: left out", folder.c_str());
        return -1;
    }
    int         tables = 0;
    std::string damaged;
    const char* damage = nullptr;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        const bool        wdl  = ends_with(name, ".rtbw");
        if (!wdl && !ends_with(name, ".rtbz"))
            continue;
        damage = damage_of(folder + "/" + name, wdl);
        if (damage) {
            damaged = name;
            break;
        }
        tables += wdl;
    }
    closedir(dir);
    if (damage) {
        print_line("info string SyzygyPath: %s/%s is damaged (%s): the folder %s is left out",
                   folder.c_str(), damaged.c_str(), damage, folder.c_str());
        return -1;
    }
    if (tables == 0) {
        print_line("info string SyzygyPath: no tables in %s: left out", folder.c_str());
        return -1;
    }
    return tables;
}

void update_table_men() {
    table_men = std::min(probe_limit, largest_table);
}

// ---- Scores -------------------------------------------------------------------------------

// The score of a result at `ply`; a win or loss beyond the fifty-move rule is a draw while the
// rule counts.
int result_score(int result, int ply) {
    switch (result) {
    case RESULT_WIN:
        return TABLE_WIN - ply;
    case RESULT_LOSS:
        return -TABLE_WIN + ply;
    case RESULT_CURSED_WIN:
        return fifty_move_rule ? 1 : TABLE_WIN - ply;
    case RESULT_BLESSED_LOSS:
        return fifty_move_rule ? -1 : -TABLE_WIN + ply;
    default:
        return 0;
    }
}

// A result as the root filter ranks it: the five apart while the fifty-move rule counts (a win
// it spoils still ranks above a draw: the other side may go wrong), else three.
int result_rank(int result) {
    if (fifty_move_rule)
        return result;
    return result == RESULT_CURSED_WIN     ? RESULT_WIN
           : result == RESULT_BLESSED_LOSS ? RESULT_LOSS
                                           : result;
}

void count_hits(Worker& w, int hits) {
    w.tbhits.store(w.tbhits.load(std::memory_order_relaxed) + hits, std::memory_order_relaxed);
}

} // namespace

// ---- Options ------------------------------------------------------------------------------

void set_syzygy_path(const char* text) {
    const std::string path = std::strcmp(text, "<empty>") == 0 ? "" : text;
    std::string       kept;
    int               tables = 0, folders = 0;
    for (std::size_t start = 0; start <= path.size();) {
        std::size_t end = path.find(':', start);
        if (end == std::string::npos)
            end = path.size();
        const std::string folder = path.substr(start, end - start);
        start                    = end + 1;
        if (folder.empty())
            continue;
        const int found = look_through(folder);
        if (found < 0)
            continue;
        kept += (kept.empty() ? "" : ":") + folder;
        tables += found;
        ++folders;
    }
    largest_table = library_load(kept);
    update_table_men();
    if (largest_table > 0)
        print_line("info string SyzygyPath: %d tables of up to %d men in %d folder%s", tables,
                   largest_table, folders, folders == 1 ? "" : "s");
    else if (!path.empty())
        print_line("info string SyzygyPath: no tables found: the engine plays without them");
}

void set_syzygy_probe_depth(std::int64_t depth) {
    table_probe_depth = int(std::clamp<std::int64_t>(depth, 1, MAX_PROBE_DEPTH));
}

void set_syzygy_50_move_rule(std::int64_t on) {
    fifty_move_rule = on != 0;
}

void set_syzygy_probe_limit(std::int64_t men) {
    probe_limit = int(std::clamp<std::int64_t>(men, 0, MAX_TABLE_MEN));
    update_table_men();
}

// ---- Probes -------------------------------------------------------------------------------

bool probe_node(Worker& w, int ply, int& score, int& bound) {
    if (in_check() && gen_evasions(w.lists[ply], ply) == w.lists[ply])
        return false;
    const int result = library_result(ply);
    if (result == NO_RESULT)
        return false;
    count_hits(w, 1);
    score = result_score(result, ply);
    bound = score > 1 ? BOUND_LOWER : score < -1 ? BOUND_UPPER : BOUND_EXACT;
    return true;
}

void filter_root_moves(Worker& w) {
    w.tbhits.store(0, std::memory_order_relaxed);
    w.root_in_tables = false;
    if (table_men == 0 || castle_rights[0] != 0 || men_on_board() > table_men || w.root_count == 0)
        return;
    MoveResult results[MAX_MOVES];
    const int  n = library_root_results(results);
    if (n < 0)
        return;
    // Each root move's rank; a move the tables do not list leaves the root unfiltered. The
    // distances of many tables are stored rounded and may be one ply short: a win counts as
    // one within the fifty-move rule only with a ply to spare, and the others rank as wins the
    // rule may spoil.
    int rank[MAX_MOVES], result[MAX_MOVES], zeroing[MAX_MOVES];
    int best = NO_RESULT;
    for (int i = 0; i < w.root_count; ++i) {
        const Move              fields = move_text_fields(w.root[i].move);
        const MoveResult* const r      = std::find_if(
                 results, results + n, [&](const MoveResult& x) { return x.fields == fields; });
        if (r == results + n)
            return;
        result[i]  = result_rank(r->result);
        zeroing[i] = r->zeroing;
        rank[i]    = result[i] == RESULT_WIN && fifty_move_rule && zeroing[i] + fifty[0] > 99
                         ? RESULT_CURSED_WIN
                         : result[i];
        best       = std::max(best, rank[i]);
    }
    // Of wins the rule may spoil, only those that reach the next capture, pawn move or mate
    // soonest: where the win is real, they keep it.
    int soonest = INT32_MAX;
    for (int i = 0; i < w.root_count; ++i)
        if (rank[i] == best && best == RESULT_CURSED_WIN)
            soonest = std::min(soonest, zeroing[i]);
    // The moves kept, in their order. The score shown for them is the best result among them
    // and counts the plies to the next capture or pawn move in the tables' best play: the
    // fewest of a win's moves, the most of a loss's.
    int kept = 0, plies = 0, shown = NO_RESULT;
    for (int i = 0; i < w.root_count; ++i) {
        if (rank[i] != best || (best == RESULT_CURSED_WIN && zeroing[i] != soonest))
            continue;
        plies          = kept == 0            ? zeroing[i]
                         : best > RESULT_DRAW ? std::min(plies, zeroing[i])
                                              : std::max(plies, zeroing[i]);
        shown          = std::max(shown, result[i]);
        w.root[kept++] = w.root[i];
    }
    count_hits(w, w.root_count);
    w.root_count       = kept;
    w.root_in_tables   = true;
    w.root_table_score = result_score(shown, std::clamp(plies, 1, MAX_LINE));
}

int shown_score(const Worker& w, int score) {
    return w.root_in_tables && std::abs(score) <= MATE_BOUND ? w.root_table_score : score;
}

int game_position_result() {
    if (largest_table == 0 || castle_rights[0] != 0 || men_on_board() > largest_table)
        return NO_RESULT;
    return library_result(0);
}

int largest_table_men() {
    return largest_table;
}

} // namespace varox2

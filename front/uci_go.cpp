// UCI's "go" words into the limits record.
#include "front/uci_go.h"
#include <cstdint>
#include "core/text.h"
#include "front/game.h"

namespace {

bool is_go_keyword(const std::string& word) {
    static const char* const keywords[] = {"searchmoves", "ponder", "wtime",     "btime",
                                           "winc",        "binc",   "movestogo", "depth",
                                           "nodes",       "mate",   "movetime",  "infinite"};
    for (const char* k : keywords)
        if (word == k)
            return true;
    return false;
}

// The legal moves among the words; each other word is told and left out.
void read_search_moves(const Words& words, GoLimits& go) {
    for (const std::string& text : words) {
        const Move m = parse_move_text(text.c_str());
        if (!m)
            print_line("info string go: searchmoves '%s' is no legal move; ignored",
                       quoted(text).c_str());
        else if (go.search_move_count < MAX_MOVES)
            go.search_moves[go.search_move_count++] = m;
    }
    if (go.search_move_count == 0)
        print_line("info string go: no legal move among the searchmoves; searching all");
}

// The number after a keyword; false (told, and the word in its place skipped unless it is the
// next keyword) when there is none.
bool read_number(const Words& w, std::size_t& i, std::int64_t& value) {
    if (i + 1 < w.size() && parse_number(w[i + 1], value)) {
        ++i;
        return true;
    }
    print_line("info string go: %s needs a number, not '%s'; ignored", w[i].c_str(),
               i + 1 < w.size() ? quoted(w[i + 1]).c_str() : "");
    if (i + 1 < w.size() && !is_go_keyword(w[i + 1]))
        ++i;
    return false;
}

} // namespace

bool read_go(const Words& w, int us, GoLimits& go, bool mate_search) {
    go           = GoLimits{};
    go.given     = true;
    bool  listed = false;
    Words moves;
    for (std::size_t i = 1; i < w.size(); ++i) {
        const std::string& key = w[i];
        std::int64_t       value;
        if (key == "infinite" || key == "ponder") {
            (key == "infinite" ? go.infinite : go.ponder) = true;
        } else if (key == "searchmoves") {
            listed = true;
            for (; i + 1 < w.size() && !is_go_keyword(w[i + 1]); ++i)
                moves.push_back(w[i + 1]);
        } else if (key == "mate" && !mate_search) {
            print_line("info string go: mate is not supported and is ignored");
            if (i + 1 < w.size() && parse_number(w[i + 1], value))
                ++i;
        } else if (!is_go_keyword(key)) {
            print_line("info string go: unknown word '%s' ignored", quoted(key).c_str());
        } else if (read_number(w, i, value)) {
            const bool ours = key[0] == (us == 0 ? 'w' : 'b');
            if (key == "wtime" || key == "btime")
                go.time = ours ? (value < 0 ? 0 : value) : go.time;
            else if (key == "winc" || key == "binc")
                go.increment = ours ? value : go.increment;
            else if (key == "movestogo")
                go.moves_to_go = clamp_int(value, 0, INT32_MAX);
            else if (key == "depth")
                go.depth = clamp_int(value, 1, INT32_MAX); // as "sd": one iteration at least
            else if (key == "nodes")
                go.nodes = value < 1 ? 1 : value;
            else if (key == "mate")
                go.mate = clamp_int(value, 1, MAX_LINE / 2); // a mate within the deepest line
            else
                go.movetime = value < 0 ? 0 : value;
        }
    }
    if (listed)
        read_search_moves(moves, go);
    return listed;
}

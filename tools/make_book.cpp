// varox-make-book: turns the opening list (book/openings.txt) into the book records
// (book/book_data.cpp), checking every position and move on the engine's own board.
//
// Usage: varox-make-book <openings.txt> <book_data.cpp>
// Exits with status 1, writing nothing, at the first error.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>
#include "book/book.h"
#include "core/move.h"
#include "core/position.h"
#include "core/text.h"
#include "front/main.h"
#include "front/setup.h"
#include "movegen/gen.h"

namespace {

constexpr int MIN_MEN = 25;

struct Record {
    std::uint64_t key   = 0;
    int           count = 0;
    int           weight[6]{};
    std::uint16_t move[6]{};
    int           line = 0;
};

std::string source_name;

bool fail(int line, const std::string& what) {
    std::fprintf(stderr, "%s:%d: %s\n", source_name.c_str(), line, what.c_str());
    return false;
}

// The root move named by coordinate text in its canonical form (lower case, promotion
// letter only on promotions), or 0.
Move find_move(const std::string& text) {
    const Move m = find_root_move(parse_move_fields(text.c_str()));
    return m && text == move_to_text(m) ? m : 0;
}

int men_on_board() {
    int men = 0;
    for (Square sq = 0; sq < 64; ++sq)
        men += board[sq] != ESQ;
    return men;
}

// FEN fields 1-4 must come through set_position unchanged: nothing dropped or repaired.
bool check_setup(int line, const std::string& fen) {
    std::istringstream fields(fen);
    std::string        placement, side, castling, ep, extra;
    if (!(fields >> placement >> side >> castling >> ep) || (fields >> extra))
        return fail(line, "expected the four FEN fields before '|'");
    if (!set_position(fen.c_str()))
        return fail(line, std::string("position refused: ") + setboard_error);
    int rights = 0;
    if (castling != "-")
        for (const char c : castling) {
            const std::string letters = "KQkq";
            const auto        k       = letters.find(c);
            if (k == std::string::npos)
                return fail(line, "bad castling field " + castling);
            rights |= 1 << k;
        }
    if (castle_rights[0] != rights)
        return fail(line, "castling field does not fit the board");
    if ((ep == "-") != (ep_square[0] == 0))
        return fail(line, "en-passant field " + ep + " does not fit the board");
    if ((side == "w") != (side_to_move == WHITE))
        return fail(line, "bad side field " + side);
    return true;
}

// Reads one line into r; adds the keys of the positions its moves lead to, with the castling
// rights and en-passant square a game would have there, to `reached`.
bool read_record(int line, const std::string& text, Record& r, std::set<std::uint64_t>& reached) {
    const auto bar = text.find(" | ");
    if (bar == std::string::npos)
        return fail(line, "no ' | ' between position and moves");
    if (!check_setup(line, text.substr(0, bar)))
        return false;
    if (men_on_board() < MIN_MEN)
        return fail(line, "fewer than " + std::to_string(MIN_MEN) + " men");
    BookBoard image;
    fill_book_board(image, 0);
    r.key  = book_key(image);
    r.line = line;

    std::istringstream moves(text.substr(bar + 3));
    std::string        name;
    int                sum = 0;
    while (moves >> name) {
        int weight = 0;
        if (!(moves >> weight))
            return fail(line, "move " + name + " has no weight");
        if (r.count == 6)
            return fail(line, "more than 6 moves");
        if (weight < 1 || weight > 100)
            return fail(line, "weight out of range for " + name);
        const Move m = find_move(name);
        if (m == 0)
            return fail(line, name + " is not a legal move");
        const auto book = std::uint16_t(book_word(m));
        make_move(0, m);
        fill_book_board(image, 1);
        reached.insert(book_key(image));
        unmake_move(0, m);
        for (int k = 0; k < r.count; ++k)
            if (r.move[k] == book)
                return fail(line, name + " given twice");
        r.move[r.count]   = book;
        r.weight[r.count] = weight;
        ++r.count;
        sum += weight;
    }
    if (r.count == 0)
        return fail(line, "no moves");
    if (sum != 100 && sum != 90)
        return fail(line, "weights add up to " + std::to_string(sum));
    return true;
}

void write_data(std::FILE* out, const std::vector<Record>& book) {
    std::fprintf(out,
                 "// The opening book records: data only, generated; do not edit.\n"
                 "// Produced by varox-make-book from book/openings.txt, with each key computed\n"
                 "// by book_key from the compiled-in Zobrist keys (core/zobrist_keys.cpp):\n"
                 "//     varox-make-book book/openings.txt book/book_data.cpp\n"
                 "// Record 0 is the header (record count, minimum number of men); records\n"
                 "// 1..%d are sorted by key. Columns: key, weights, book moves (from 0-5,\n"
                 "// to 6-11, promotion 12-14).\n"
                 "#include \"book/book.h\"\n"
                 "\n"
                 "// clang-format off\n"
                 "const BookEntry book_entries[BOOK_RECORDS + 1] = {\n",
                 BOOK_RECORDS);
    std::fprintf(out, "    // header: %zu records, at least %d men on the board\n", book.size(),
                 MIN_MEN);
    std::fprintf(out,
                 "    {0x%016llX, {  0,   0,   0,   0,   0,   0}, "
                 "{%6d, %6d, %6d, %6d, %6d, %6d}, {}},\n",
                 (unsigned long long)book.size(), MIN_MEN, 0, 0, 0, 0, 0);
    std::fprintf(out, "    // key                weights                         moves\n");
    for (const Record& r : book) {
        std::fprintf(out, "    {0x%016llX, {", (unsigned long long)r.key);
        for (int k = 0; k < 6; ++k)
            std::fprintf(out, k ? ", %3d" : "%3d", r.weight[k]);
        std::fprintf(out, "}, {");
        for (int k = 0; k < 6; ++k)
            std::fprintf(out, k ? ", 0x%04X" : "0x%04X", r.move[k]);
        std::fprintf(out, "}, {}},\n");
    }
    std::fprintf(out, "};\n// clang-format on\n");
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <openings.txt> <book_data.cpp>\n", argv[0]);
        return 2;
    }
    source_name = argv[1];
    start_engine(4);

    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "%s: cannot read\n", argv[1]);
        return 1;
    }
    std::vector<Record>     book;
    std::set<std::uint64_t> reached;
    std::string             text;
    for (int line = 1; std::getline(in, text); ++line) {
        if (!text.empty() && text.back() == '\r')
            text.pop_back();
        if (text.empty() || text[0] == '#')
            continue;
        Record r;
        if (!read_record(line, text, r, reached))
            return 1;
        book.push_back(r);
    }
    if (book.size() != BOOK_RECORDS) {
        std::fprintf(stderr, "%s: %zu positions, expected %d\n", argv[1], book.size(),
                     BOOK_RECORDS);
        return 1;
    }
    // A position no book move leads to could only be met after a setup: most likely its
    // castling or en-passant field differs from what the game would have.
    for (std::size_t i = 1; i < book.size(); ++i)
        if (!reached.count(book[i].key)) {
            fail(book[i].line, "no book move leads to this position");
            return 1;
        }

    std::vector<Record> sorted = book;
    std::sort(sorted.begin(), sorted.end(),
              [](const Record& a, const Record& b) { return a.key < b.key; });
    for (std::size_t i = 1; i < sorted.size(); ++i)
        if (sorted[i].key == sorted[i - 1].key) {
            fail(sorted[i].line, "same key as line " + std::to_string(sorted[i - 1].line));
            return 1;
        }

    const std::string temporary = std::string(argv[2]) + ".tmp";
    std::FILE*        out       = std::fopen(temporary.c_str(), "w");
    if (!out) {
        std::fprintf(stderr, "%s: cannot write\n", temporary.c_str());
        return 1;
    }
    write_data(out, sorted);
    if (std::fclose(out) != 0 || std::rename(temporary.c_str(), argv[2]) != 0) {
        std::fprintf(stderr, "%s: cannot write\n", argv[2]);
        std::remove(temporary.c_str());
        return 1;
    }
    return 0;
}

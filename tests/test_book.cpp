// Opening book: board image and key, record search, reversed lookup, weighted choice.
#include <gtest/gtest.h>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include "book/book.h"
#include "core/attacks.h"
#include "core/castling.h"
#include "core/move.h"
#include "core/position.h"
#include "core/text.h"
#include "front/setup.h"
#include "movegen/gen.h"

namespace {

std::string book_text(int m) {
    char squares[4];
    write_square(write_square(squares, book_move_from(m)), book_move_to(m));
    std::string text(squares, 4);
    if (book_move_promotion(m) != 0)
        text += "??nbrq"[book_move_promotion(m)];
    return text;
}

// The moves and weights of the last lookup as "e2e4 35 d2d4 30 ...".
std::string loaded_text() {
    std::uint16_t moves[6];
    int           weights[6];
    const int     count = book_loaded(moves, weights);
    std::string   text;
    for (int k = 0; k < count; ++k) {
        if (k)
            text += ' ';
        text += book_text(moves[k]);
        text += ' ';
        text += std::to_string(weights[k]);
    }
    return text;
}

// Sets the position and looks it up; returns the loaded record as text, "" when not found.
std::string lookup(const char* fen) {
    EXPECT_TRUE(set_position(fen)) << setboard_error;
    BookBoard image;
    fill_book_board(image, 0);
    return book_lookup(image) ? loaded_text() : "";
}

// The move texts of a record written as "e2e4 35 d2d4 30 ...".
std::set<std::string> record_moves(const std::string& record) {
    std::istringstream    words(record);
    std::set<std::string> moves;
    std::string           move;
    int                   weight;
    while (words >> move >> weight)
        moves.insert(move);
    return moves;
}

bool is_root_move(Move m) {
    for (int i = 0; i < root_move_count; ++i)
        if (root_moves[i].move == m)
            return true;
    return false;
}

// Tally of book_move's answers by move text ("" for no move) over `draws` calls.
std::map<std::string, int> draw_moves(int draws) {
    std::map<std::string, int> tally;
    for (int i = 0; i < draws; ++i) {
        const Move m = book_move();
        EXPECT_TRUE(m == 0 || is_root_move(m));
        ++tally[m ? move_to_text(m) : ""];
    }
    return tally;
}

} // namespace

TEST(Book, StartPositionDrawsMovesByWeight) {
    struct Share {
        const char* move;
        double      percent;
    };
    const Share shares[] = {{"e2e4", 35}, {"d2d4", 30}, {"g1f3", 15},
                            {"c2c4", 10}, {"b2b4", 6},  {"f2f4", 4}};
    set_position(START_FEN);
    std::srand(20240601);
    const int draws = 20000;
    auto      tally = draw_moves(draws);
    EXPECT_EQ(tally.size(), 6u) << "only the six book moves, never no move";
    for (const Share& s : shares) {
        SCOPED_TRACE(s.move);
        EXPECT_NEAR(100.0 * tally[s.move] / draws, s.percent, 1.5);
    }
}

TEST(Book, KnownPositionsAnswerTheirRecordedMoves) {
    struct Case {
        const char* fen;
        const char* record;
    };
    const Case cases[] = {
        {START_FEN, "e2e4 35 d2d4 30 g1f3 15 c2c4 10 b2b4 6 f2f4 4"},
        // The en-passant field names no capture, so the position is the same without it.
        {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1",
         "e7e5 26 c7c5 25 e7e6 14 c7c6 13 g8f6 12 d7d6 10"},
        {"rnbqkbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBQKBNR b KQkq - 0 1", "d7d5 40 g8f6 38 f7f5 22"},
        {"rnbqkbnr/pppppppp/8/8/8/5N2/PPPPPPPP/RNBQKB1R b KQkq - 1 1", "d7d5 43 g8f6 41 c7c5 16"},
        {"rnbqkbnr/pppppppp/8/8/2P5/8/PP1PPPPP/RNBQKBNR b KQkq - 0 1",
         "e7e5 27 g8f6 26 c7c5 15 e7e6 14 g7g6 12 c7c6 6"},
        {"rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 2",
         "g1f3 35 f2f4 20 b1c3 19 f1c4 17 d2d4 9"},
        {"rnbqkbnr/pp1ppppp/8/2p5/4P3/8/PPPP1PPP/RNBQKBNR w KQkq c6 0 2",
         "g1f3 56 c2c3 23 b1c3 21"},
        // Castling is a king move like any other.
        {"rnbqk2r/ppppppbp/5np1/8/8/5NP1/PPPPPPBP/RNBQ1RK1 b kq - 0 4", "e8g8 100"},
    };
    std::srand(7);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        EXPECT_EQ(lookup(c.fen), c.record);
        // Every recorded move, and nothing else, comes out of book_move.
        std::set<std::string> drawn;
        for (const auto& [move, count] : draw_moves(3000))
            drawn.insert(move);
        EXPECT_EQ(drawn, record_moves(c.record));
    }
}

TEST(Book, ReversedBoardServesTheOtherColourWithReversedMoves) {
    struct Case {
        const char* fen;
        const char* record; // as loaded: the stored moves turned to the side to move
    };
    const Case cases[] = {
        // The start placement with black to move is the start position seen from black.
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1",
         "e7e5 35 d7d5 30 g8f6 15 c7c5 10 b7b5 6 f7f5 4"},
        {"rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1",
         "g8f6 35 f7f5 20 b8c6 19 f8c5 17 d7d5 9"},
        // 1.d4 seen from white: black's d-pawn has gone to d5.
        {"rnbqkbnr/ppp1pppp/8/3p4/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "d2d4 40 g1f3 38 f2f4 22"},
        // Castling rights travel with their rooks: black's kingside castling becomes white's.
        {"rnbq1rk1/ppppppbp/5np1/8/8/5NP1/PPPPPPBP/RNBQK2R w KQ - 0 1", "e1g1 100"},
    };
    std::srand(11);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        EXPECT_EQ(lookup(c.fen), c.record);
        BookBoard image;
        fill_book_board(image, 0);
        EXPECT_EQ(book_find(book_key(image)), 0) << "stored for the other colour only";
        std::set<std::string> drawn;
        for (const auto& [move, count] : draw_moves(1000))
            drawn.insert(move);
        EXPECT_EQ(drawn, record_moves(c.record));
    }
}

TEST(Book, LostCastlingRightIsAnotherPosition) {
    struct Case {
        const char* fen;
        Square      rook; // the corner whose rook loses its castling code
    };
    const Case cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w Qkq - 0 1", H1},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w Kkq - 0 1", A1},
        {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQq - 0 1", H8},
        {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQk - 0 1", A8},
        {"rnbqk2r/ppppppbp/5np1/8/8/5NP1/PPPPPPBP/RNBQ1RK1 b q - 0 4", H8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        EXPECT_EQ(lookup(c.fen), "");
        BookBoard image;
        fill_book_board(image, 0);
        EXPECT_EQ(image[c.rook], c.rook < A8 ? BOOK_ROOK : BOOK_BLACK | BOOK_ROOK);
        EXPECT_EQ(book_move(), 0u);
    }
}

// The book's castling (e1g1 in its records) is found among the legal moves whichever notation
// varox 2's dialogue writes castling in: with UCI_Chess960 the book still answers.
TEST(Book, CastlingInEitherNotation) {
    const char* const fen = "rnbqkb1r/pp2pppp/2p2n2/3p4/8/5NP1/PPPPPPBP/RNBQK2R w KQkq - 0 1";
    for (const bool chess960 : {false, true}) {
        SCOPED_TRACE(chess960 ? "Chess960's notation" : "the standard notation");
        chess960_notation = chess960;
        ASSERT_TRUE(set_position(fen));
        int castlings = 0;
        for (int draw = 0; draw < 40; ++draw) {
            const Move m = book_move();
            ASSERT_NE(m, 0u); // the weights of this record add up to 100
            castlings += is_castling(m);
        }
        EXPECT_GT(castlings, 0);
    }
    chess960_notation = false;
}

TEST(Book, TooFewMenOrBadCodesAreNotLookedUp) {
    struct Case {
        const char* name;
        Square      clear_from, clear_to; // squares emptied in the start image
        int         bad_code;             // put on e4 when non-zero
        bool        consulted;
    };
    const Case cases[] = {
        {"25 men", A2, G2, 0, true},
        {"24 men", A2, H2, 0, false},
        {"code 16", A2, A2, 16, false},
    };
    EXPECT_EQ(book_entries[0].move[0], 25) << "minimum number of men";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set_position(START_FEN);
        BookBoard image;
        fill_book_board(image, 0);
        ASSERT_TRUE(book_lookup(image)); // leaves the six start moves loaded
        for (Square sq = c.clear_from; sq <= c.clear_to; ++sq)
            image[sq] = 0;
        if (c.bad_code)
            image[E4] = std::uint8_t(c.bad_code);
        EXPECT_EQ(book_pick(image), 0);
        // A lookup clears the loaded moves; without one the start moves are still there.
        std::uint16_t moves[6];
        int           weights[6];
        EXPECT_EQ(book_loaded(moves, weights), c.consulted ? 0 : 6);
    }
}

TEST(Book, ShortWeightsLeaveTheBookOnTheRestOfTheDraws) {
    const char* const cases[] = {
        "rnbqkbnr/pp1ppppp/2p5/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2",   // d2d4 90
        "rnbqkbnr/ppp1pppp/8/3p4/3P4/5N2/PPP1PPPP/RNBQKB1R b KQkq - 1 2", // 68 + 12 + 10
    };
    std::srand(3);
    for (const char* fen : cases) {
        SCOPED_TRACE(fen);
        set_position(fen);
        const int draws = 20000;
        auto      tally = draw_moves(draws);
        EXPECT_NEAR(100.0 * tally[""] / draws, 10, 1.0);
    }
}

TEST(Book, RecordsAreSortedAndWellFormed) {
    const BookEntry& header = book_entries[0];
    EXPECT_EQ(header.key, std::uint64_t(BOOK_RECORDS));
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(header.weight[k], 0);
        EXPECT_EQ(header.move[k], k == 0 ? 25 : 0);
    }
    for (int i = 1; i <= BOOK_RECORDS; ++i) {
        SCOPED_TRACE(i);
        const BookEntry& e = book_entries[i];
        if (i > 1) {
            EXPECT_LT(book_entries[i - 1].key, e.key);
        }
        int count = 0, sum = 0;
        while (count < 6 && e.move[count] != 0)
            sum += e.weight[count++];
        EXPECT_GE(count, 1);
        EXPECT_TRUE(sum == 100 || sum == 90) << sum;
        for (int k = 0; k < 6; ++k) {
            EXPECT_EQ(e.zero[k], 0);
            if (k < count)
                EXPECT_GE(e.weight[k], 1);
            else
                EXPECT_TRUE(e.move[k] == 0 && e.weight[k] == 0) << "slot " << k;
            EXPECT_EQ(e.move[k] & 0xF000, 0) << "no promotions in the book";
        }
    }
}

TEST(Book, SearchFindsEveryKeyAndNothingElse) {
    // Each stored key, and the keys just beside it, from both ends of the range too.
    for (int i = 1; i <= BOOK_RECORDS; ++i) {
        const std::uint64_t key = book_entries[i].key;
        ASSERT_EQ(book_find(key), i);
        if (i == 1 || book_entries[i - 1].key != key - 1) {
            ASSERT_EQ(book_find(key - 1), 0) << i;
        }
        if (i == BOOK_RECORDS || book_entries[i + 1].key != key + 1) {
            ASSERT_EQ(book_find(key + 1), 0) << i;
        }
    }
    EXPECT_EQ(book_find(0), 0);
    EXPECT_EQ(book_find(~std::uint64_t(0)), 0);
}

namespace {

// Plays every book move from the position at `ply` on, marking the records met in `seen`.
void walk_book(int ply, std::set<int>& seen) {
    BookBoard image;
    fill_book_board(image, ply);
    const int i = book_find(book_key(image));
    if (i == 0 || !seen.insert(i).second)
        return;

    ScoredMove        list[MAX_MOVES];
    const ScoredMove* end = gen_legal(list, ply);
    for (int k = 0; k < 6 && book_entries[i].move[k] != 0; ++k) {
        const int word = book_entries[i].move[k];
        Move      m    = 0;
        for (const ScoredMove* s = list; s != end; ++s)
            if (move_squares(s->move) == word)
                m = s->move;
        ASSERT_NE(m, 0u) << "record " << i << ": " << book_text(word) << " is not legal";
        make_move(ply, m);
        walk_book(ply + 1, seen);
        unmake_move(ply, m);
    }
}

} // namespace

TEST(Book, EveryRecordIsReachedFromTheStartByLegalBookMoves) {
    set_position(START_FEN);
    std::set<int> seen;
    walk_book(0, seen);
    EXPECT_EQ(seen.size(), std::size_t(BOOK_RECORDS));
}

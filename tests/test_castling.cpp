// Castling in the standard game and in Chess960: the rights in both FEN notations, the moves'
// text, every rule of castling, and the rights lost.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include "core/castling.h"
#include "core/history.h"
#include "front/setup.h"
#include "tests/helpers.h"

namespace {

// Chess960's notation (UCI_Chess960) while the guard lives, then the standard one again.
struct Notation960 {
    explicit Notation960(bool on = true) { chess960_notation = on; }
    ~Notation960() { chess960_notation = false; }
};

// The squares of the men on the board, for comparing two positions.
std::string board_text() {
    return std::string(reinterpret_cast<const char*>(board), sizeof board);
}

} // namespace

// The castling field read with UCI_Chess960 (Shredder-FEN's file letters, X-FEN's KQkq for the
// outermost rooks and file letters for inner ones) and without it (the standard reading: any
// other letter gives the rights of the standard squares), and written back as X-FEN.
TEST(Castling, RightsInBothNotations) {
    constexpr int NONE = -1;
    struct Case {
        const char* fen;
        bool        chess960;
        const char* refused;  // the reason, or nullptr
        int         rights;   // when accepted
        int         rooks[4]; // the rook of each right held, NONE for one not held
        bool        table960; // the table holds other squares than the standard game's
        const char* written;  // the castling field write_fen gives
    } cases[] = {
        {.fen      = "bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w HFhf - 0 1",
         .chess960 = true,
         .rights   = 15,
         .rooks    = {H1, F1, H8, F8},
         .table960 = true,
         .written  = "KQkq"},
        {.fen      = "bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w KQkq - 0 1",
         .chess960 = true,
         .rights   = 15,
         .rooks    = {H1, F1, H8, F8},
         .table960 = true,
         .written  = "KQkq"},
        // An inner rook on each side of the white king, named by its file; K and Q the outer.
        {.fen      = "1r2k2r/8/8/8/8/8/8/R2RK1RR w DGkb - 0 1",
         .chess960 = true,
         .rights   = 15,
         .rooks    = {G1, D1, H8, B8},
         .table960 = true,
         .written  = "GDkq"},
        {.fen      = "1r2k2r/8/8/8/8/8/8/R2RK1RR w KQkq - 0 1",
         .chess960 = true,
         .rights   = 15,
         .rooks    = {H1, A1, H8, B8},
         .table960 = true,
         .written  = "KQkq"},
        {.fen      = "1r2k2r/8/8/8/8/8/8/R2RK1RR w Hb - 0 1",
         .chess960 = true,
         .rights   = WHITE_SHORT | BLACK_LONG,
         .rooks    = {H1, NONE, NONE, B8},
         .table960 = true,
         .written  = "Kq"},
        // The standard game in Chess960's notation: the standard squares.
        {.fen      = START_FEN,
         .chess960 = true,
         .rights   = 15,
         .rooks    = {H1, A1, H8, A8},
         .written  = "KQkq"},
        {.fen      = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha - 0 1",
         .chess960 = true,
         .rights   = 15,
         .rooks    = {H1, A1, H8, A8},
         .written  = "KQkq"},
        {.fen      = "4k3/8/8/8/8/8/8/R3K3 w - - 0 1",
         .chess960 = true,
         .rooks    = {NONE, NONE, NONE, NONE},
         .written  = "-"},
        // K and Q without a rook on their side are dropped, as in the standard notation.
        {.fen      = "4k3/8/8/8/8/8/8/R3K3 w KQkq - 0 1",
         .chess960 = true,
         .rights   = WHITE_LONG,
         .rooks    = {NONE, A1, NONE, NONE},
         .written  = "Q"},
        // A file letter that names no rook, or a king off its first rank, or two rooks for one
        // right, or another letter: refused.
        {.fen      = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNN w HAha - 0 1",
         .chess960 = true,
         .refused  = "bad castling rights in fen"},
        {.fen      = "4k3/8/8/8/8/8/4K3/R6R w HA - 0 1",
         .chess960 = true,
         .refused  = "bad castling rights in fen"},
        {.fen      = "4k3/8/8/8/8/8/8/R3K1RR w GH - 0 1",
         .chess960 = true,
         .refused  = "bad castling rights in fen"},
        {.fen      = "4k3/8/8/8/8/8/8/R3K1RR w KG - 0 1",
         .chess960 = true,
         .refused  = "bad castling rights in fen"},
        {.fen      = "4k3/8/8/8/8/8/8/R3K2R w K# - 0 1",
         .chess960 = true,
         .refused  = "bad castling rights in fen"},
        {.fen      = "4k3/8/8/8/8/8/8/R3K2R w E - 0 1",
         .chess960 = true,
         .refused  = "bad castling rights in fen"},
        // Without UCI_Chess960 a file letter ends the field: the rights of the standard squares.
        {.fen      = "bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w HFhf - 0 1",
         .chess960 = false,
         .rooks    = {NONE, NONE, NONE, NONE},
         .written  = "-"},
        {.fen      = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha - 0 1",
         .chess960 = false,
         .rights   = 15,
         .rooks    = {H1, A1, H8, A8},
         .written  = "KQkq"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + (c.chess960 ? " (Chess960)" : ""));
        Notation960 notation(c.chess960);
        const bool  accepted = set_position(c.fen);
        if (c.refused) {
            EXPECT_FALSE(accepted);
            EXPECT_STREQ(setboard_error, c.refused);
            EXPECT_EQ(castle_rights[0], 15); // the start position, with its standard table
            EXPECT_FALSE(castling.chess960);
            continue;
        }
        ASSERT_TRUE(accepted) << setboard_error;
        EXPECT_EQ(castle_rights[0], c.rights);
        EXPECT_EQ(castling.chess960, c.table960);
        for (int i = 0; i < 4; ++i) {
            if (c.rooks[i] != NONE) {
                EXPECT_EQ(castling.right[i].rook_from, c.rooks[i]) << "right " << i;
            }
        }
        char fen[FEN_SIZE];
        write_fen(fen, 1);
        const std::string fields = fen;
        const std::size_t start  = fields.find(' ', fields.find(' ') + 1) + 1;
        EXPECT_EQ(fields.substr(start, fields.find(' ', start) - start), c.written);
        // Read again, the written FEN gives the same rights and squares.
        const CastlingTable before = castling;
        ASSERT_TRUE(set_position(fen)) << fen;
        EXPECT_EQ(castle_rights[0], c.rights) << fen;
        for (int i = 0; i < 4; ++i) {
            if (c.rights & (1 << i)) {
                EXPECT_EQ(castling.right[i].rook_from, before.right[i].rook_from) << fen;
            }
        }
    }
}

// With UCI_Chess960 castling is written and read as the king taking its own rook; without it
// as the king's move to its destination. The other text names no move.
TEST(Castling, TextOfTheMove) {
    struct Case {
        const char* fen;
        bool        chess960;
        const char* castling;     // the castling move's text
        const char* not_castling; // the other square: no move, or the king's step
    } cases[] = {
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", false, "e1g1", "e1h1"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", false, "e1c1", "e1a1"},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", false, "e8g8", "e8h8"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", true, "e1h1", "e1g1"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", true, "e1a1", "e1c1"},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", true, "e8a8", "e8c8"},
        {"rk4r1/pppppppp/8/8/8/8/PPPPPPPP/RK4R1 w GAga - 0 1", true, "b1a1", "b1c1"},
        {"rk4r1/pppppppp/8/8/8/8/PPPPPPPP/RK4R1 b GAga - 0 1", true, "b8g8", "b8h8"},
        // The king that does not move names its rook's square all the same.
        {"4k3/8/8/8/8/8/8/6KR w H - 0 1", true, "g1h1", "g1g1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + (c.chess960 ? " (Chess960)" : ""));
        Notation960 notation(c.chess960);
        ASSERT_TRUE(set_position(c.fen)) << setboard_error;
        const Move m = parse_move_text(c.castling);
        ASSERT_NE(m, 0u);
        EXPECT_TRUE(is_castling(m));
        EXPECT_STREQ(move_to_text(m), c.castling);
        const Move other = parse_move_text(c.not_castling);
        EXPECT_TRUE(other == 0 || !is_castling(other));
    }
}

// Every rule of castling in Chess960: king and rook end on g1 and f1 (c1 and d1); every square
// between each of them and its destination is empty but for the two; the king's squares up to
// its destination are not attacked, while the rook's may be; the rook may already stand on its
// destination and the king may not move at all; a rook that shields the king's rank from an
// enemy rook or queen cannot leave it. Each castling is played into the game, its key checked
// against a rebuilt one, and taken back.
TEST(Castling, Chess960Rules) {
    constexpr int NO = -1;
    struct Case {
        const char* fen;
        const char* move;
        int         king_to; // NO: the castling is not legal
        int         rook_to;
    } cases[] = {
        {"4k3/8/8/8/8/8/8/3RK3 w D - 0 1", "e1d1", C1, D1}, // the rook on its destination
        {"4k3/8/8/8/8/8/8/6KR w H - 0 1", "g1h1", G1, F1},  // the king on its destination
        {"4k3/8/8/8/8/8/8/R1K5 w A - 0 1", "c1a1", C1, D1},
        {"4k3/8/8/8/8/8/8/5KR1 w G - 0 1", "f1g1", G1, F1}, // each on the other's
        {"3rk3/8/8/8/8/8/8/4K3 b d - 0 1", "e8d8", C8, D8},
        {"6kr/8/8/8/8/8/8/4K3 b h - 0 1", "g8h8", G8, F8},
        {"6k1/8/8/8/8/8/8/1K5R w H - 0 1", "b1h1", G1, F1},
        {"4r1k1/8/8/8/8/8/8/1K5R w H - 0 1", "b1h1", NO, NO}, // e1 on the king's way attacked
        {"6k1/6r1/8/8/8/8/8/1K5R w H - 0 1", "b1h1", NO, NO}, // its destination attacked
        {"4r1k1/8/8/8/8/8/8/4K2R w H - 0 1", "e1h1", NO, NO}, // in check
        {"1r4k1/8/8/8/8/8/8/R5K1 w A - 0 1", "g1a1", C1, D1}, // only the rook's way attacked
        {"4k3/8/8/8/8/8/8/rRK5 w B - 0 1", "c1b1", NO, NO},   // the rook shields the king
        {"4k3/8/8/8/8/8/8/qRK5 w B - 0 1", "c1b1", NO, NO},
        {"4k3/8/8/8/8/8/8/rR1K4 w B - 0 1", "d1b1", NO, NO},
        {"4k3/8/8/8/8/8/8/nRK5 w B - 0 1", "c1b1", C1, D1},   // a knight there checks nothing
        {"4k3/8/8/8/8/8/8/RN2K3 w A - 0 1", "e1a1", NO, NO},  // a man on the rook's way
        {"4k3/8/8/8/8/8/8/1KR3N1 w C - 0 1", "b1c1", NO, NO}, // a man on the king's destination
        {"4k3/8/8/8/8/8/8/1KRN4 w C - 0 1", "b1c1", NO, NO},  // a man on the king's way
        {"4k3/8/8/8/8/8/8/RK1N4 w A - 0 1", "b1a1", NO, NO},  // a man on the rook's destination
        // The standard squares with Chess960's notation.
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1h1", G1, F1},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8a8", C8, D8},
    };
    Notation960 notation;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.move);
        ASSERT_TRUE(set_position(c.fen)) << setboard_error;
        const Move m = parse_move_text(c.move);
        if (c.king_to == NO) {
            EXPECT_EQ(m, 0u);
            continue;
        }
        ASSERT_NE(m, 0u);
        ASSERT_TRUE(is_castling(m));
        const std::string before     = board_text();
        const HashKey     key_before = hash_key;
        const int         us         = side_to_move;
        const int         rights     = castle_rights[0];
        const int         men        = count_men(piece_sets[WHITE] | piece_sets[BLACK]);
        play_game_move(m);
        EXPECT_EQ(board[c.king_to], us | KING);
        EXPECT_EQ(board[c.rook_to], us | ROOK);
        EXPECT_EQ(count_men(piece_sets[WHITE] | piece_sets[BLACK]), men);
        EXPECT_EQ((us ? black_king_sq : white_king_sq), c.king_to);
        EXPECT_EQ(castle_rights[0], rights & (us ? 3 : 12));
        const HashKey key = hash_key;
        rebuild_position();
        EXPECT_EQ(hash_key, key);
        ASSERT_TRUE(take_back_move());
        EXPECT_EQ(board_text(), before);
        EXPECT_EQ(hash_key, key_before);
        EXPECT_EQ(castle_rights[0], rights);
    }
}

// A right goes when the king moves, or its rook leaves its square or is taken there; another
// rook of the colour, on a corner or not, takes no right with it.
TEST(Castling, RightsGoWithTheKingOrTheirRook) {
    const char* const fen = "r1r1k1r1/8/8/8/8/8/8/RR2K1R1 w GBgc - 0 1";
    struct Case {
        const char* moves;
        int         rights;
    } cases[] = {
        {"g1g2", WHITE_LONG | BLACK_SHORT | BLACK_LONG},
        {"b1b2", WHITE_SHORT | BLACK_SHORT | BLACK_LONG},
        {"e1e2", BLACK_SHORT | BLACK_LONG},
        {"a1a2", 15},
        {"g1g8", WHITE_LONG | BLACK_LONG},
        {"a1a2 a8a7", 15},
        {"b1b2 c8c7", WHITE_SHORT | BLACK_SHORT},
        {"g1f1 e8e7", WHITE_LONG},
    };
    Notation960 notation;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.moves);
        ASSERT_TRUE(set_position(fen)) << setboard_error;
        ASSERT_EQ(castle_rights[0], 15);
        play_moves(c.moves);
        EXPECT_EQ(castle_rights[0], c.rights);
    }
}

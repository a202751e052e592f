// Front end: text helpers, command lookup, game moves and take-back, game end, draw tests.
#include <gtest/gtest.h>
#include <cstring>
#include "core/attacks.h"
#include "core/move.h"
#include "core/position.h"
#include "core/history.h"
#include "core/text.h"
#include "front/commands.h"
#include "front/game.h"
#include "front/setup.h"
#include "movegen/gen.h"
#include "searcher/draw.h"
#include "searcher/search.h"
#include "searcher/think.h"

namespace {

// The legal move named by `text` in the position at `ply`, or 0.
Move legal_move(const char* text, int ply) {
    // The generator fills the array from the front and returns the end pointer, so a position
    // without legal moves leaves an empty range and the result is 0.
    ScoredMove        list[MAX_MOVES];
    const ScoredMove* end = gen_legal(list, ply);
    for (const ScoredMove* s = list; s != end; ++s)
        if (std::strcmp(move_to_text(s->move), text) == 0)
            return s->move;
    return 0;
}

// Plays the blank-separated moves as a search line would, from ply 0, keeping ply_key;
// returns the ply reached.
int make_line(const char* moves) {
    // strtok writes terminators into the text it splits, so it works on a copy and the literals in
    // the case tables stay untouched. snprintf would cut off anything past 255 characters; the
    // longest line used here has 49.
    char copy[256];
    std::snprintf(copy, sizeof copy, "%s", moves);
    int ply = 0;
    // Empty text yields no word at all, so the loop is skipped and the result is ply 0 with only
    // the root key stored.
    for (char* word = std::strtok(copy, " "); word; word = std::strtok(nullptr, " ")) {
        const Move m = legal_move(word, ply);
        // EXPECT_NE records the failure but carries on, and the ASSERT forms cannot be used in a
        // function that returns a value. The loop is therefore left by hand, so that move 0 is
        // never made.
        EXPECT_NE(m, 0u) << word;
        if (!m)
            break;
        // The key is stored before the move changes it, so ply_key[n] belongs to the position in
        // which move n is still to be played.
        ply_key[ply] = hash_key;
        make_move(ply++, m);
    }
    // The loop stores keys only for positions a move was made from, so the last one is added here.
    // After four moves ply_key[0] to ply_key[4] are filled, and the repetition tests compare the
    // last with the earlier ones.
    ply_key[ply] = hash_key;
    return ply;
}

// Plays the blank-separated moves into the game; returns the code of the last one.
int play_moves(const char* moves) {
    char copy[2048];
    std::snprintf(copy, sizeof copy, "%s", moves);
    // Stays 0 for empty text, which lets a case have no game moves before its search line.
    int code = 0;
    for (char* word = std::strtok(copy, " "); word; word = std::strtok(nullptr, " ")) {
        const Move m = parse_move_text(word);
        EXPECT_NE(m, 0u) << word;
        if (!m)
            break;
        // Each code overwrites the one before, so a game end reported in mid-sequence is lost and
        // play simply goes on. The two-hundred-move test depends on this, since its knight moves
        // repeat the position many times.
        code = play_game_move(m);
    }
    return code;
}

} // namespace

// Leading white space is skipped, a single minus directly before the digits is accepted, and
// reading stops at the first other character. A plus sign, or a minus without a digit right after
// it, gives 0, the same result as text with no number.
TEST(ParseInt, ReadsLeadingSignedDecimal) {
    const struct {
        const char* text;
        int         value;
    } cases[] = {
        {"32", 32},
        {"32mb", 32},
        {"32.5", 32},
        {" \t\n\v\f\r7", 7},
        {"-8", -8},
        {"+5", 0},
        {"abc", 0},
        {"", 0},
        {"-", 0},
        {"- 5", 0},
        {"--5", 0},
        {"007", 7},
        {"12 34", 12},
        {"2147483647", 2147483647},
        // Beyond an int the number saturates instead of wrapping: these once read as
        // -1294967296, 1, 4 and 1294967296.
        {"2147483648", INT32_MAX},
        {"3000000000", INT32_MAX},
        {"4294967297", INT32_MAX},
        {"4294967300", INT32_MAX},
        {"-3000000000", INT32_MIN},
        {"99999999999999999999999mb", INT32_MAX},
        {"-2147483647", -2147483647},
        {"-2147483648", INT32_MIN},
        {"-2147483649", INT32_MIN},
    };
    for (const auto& c : cases) {
        // Adds the case's text to any failure message, since all cases share the same expectation
        // line.
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parse_int(c.text), c.value);
    }
}

// Only the front is trimmed, so trailing blanks and the newline stay. Text made up of white space
// alone becomes the empty string.
TEST(TrimLeadingSpace, MovesTheRestToTheFront) {
    const struct {
        const char* text;
        const char* trimmed;
    } cases[] = {
        {"  go\n", "go\n"}, {"\t\r\v\fx y", "x y"}, {"x  ", "x  "}, {" \n", ""}, {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The function edits its argument in place, so each literal is first copied into a
        // writable buffer, which must hold the longest case and its terminator.
        char buffer[32];
        std::strcpy(buffer, c.text);
        trim_leading_space(buffer);
        EXPECT_STREQ(buffer, c.trimmed);
    }
}

// The word is matched whole and without regard to case. A known command is cut away together with
// the blanks after it, so "  Level   40 5 0" gives 13 and leaves "40 5 0". An unknown word gives 0
// and loses only its leading blanks, so the same buffer can still be read as a move.
TEST(LookupCommand, FindsTheFirstWordAndLeavesTheArgument) {
    const struct {
        const char* line;
        int         number;
        const char* rest;
    } cases[] = {
        {"  Level   40 5 0\n", 13, "40 5 0\n"},
        {"QUIT\n", 1, ""},
        {"quit", 1, ""},
        {"quitx\n", 0, "quitx\n"},
        {"ping 7\n", 27, "7\n"},
        {"setboard  8/8 w\n", 24, "8/8 w\n"},
        {"?\n", 7, ""},
        {"dummy\n", 0, "dummy\n"},
        {"  e2e4\n", 0, "e2e4\n"},
        {"\n", 0, ""},
        {"", 0, ""},
        {"setboardsetboard x\n", 0, "setboardsetboard x\n"},
        {"help\n", 29, ""}, // the tests link the edition that has "help"
        // The interfaces' take-back words come after the table, which "help" lists.
        {"Undo\n", 30, ""},
        {"remove 2\n", 31, "2\n"},
        {"undox\n", 0, "undox\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        char buffer[64];
        std::strcpy(buffer, c.line);
        // This call has to come before the check of the rest, because it is what shortens the
        // buffer.
        EXPECT_EQ(lookup_command(buffer), c.number);
        EXPECT_STREQ(buffer, c.rest);
    }
}

// Letter case does not matter and the move ends at white space, but a character attached to it
// counts: "e2e4x" fails while "e2e4 extra words" passes. A promotion must name its piece, and an
// ordinary move must not.
TEST(ParseMoveText, MatchesSquaresAndPromotionOfALegalMove) {
    // Whole encoded moves are compared, so the parser must return the moving piece and the move
    // kind correctly as well as the two squares.
    const Move  e2e4          = encode_move(E2, E4, 0, ESQ, PAWN, DOUBLE_PUSH);
    const Move  a2a4          = encode_move(A2, A4, 0, ESQ, PAWN, DOUBLE_PUSH);
    const Move  queen         = encode_move(E7, E8, QUEEN, ESQ, PAWN, PROMOTION);
    const Move  night         = encode_move(E7, E8, KNIGHT, ESQ, PAWN, PROMOTION);
    const char* promotion_fen = "7k/4P3/8/8/8/8/8/4K3 w - - 0 1";
    const char* castling_fen  = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
    const struct {
        const char* fen;
        const char* text;
        Move        move;
    } cases[] = {
        {START_FEN, "e2e4", e2e4},
        {START_FEN, "E2E4", e2e4},
        {START_FEN, "e2e4\n", e2e4},
        {START_FEN, "e2e4 extra words", e2e4},
        {START_FEN, "a2a4", a2a4},
        {START_FEN, "e2e4x", 0},
        {START_FEN, "e2e5", 0},
        {START_FEN, "e2e4q", 0},
        {START_FEN, "e2e", 0},
        {START_FEN, "", 0},
        // Plain arithmetic would turn these into a2a4.
        {START_FEN, "i1a4", 0},
        {START_FEN, "a2i3", 0},
        {promotion_fen, "e7e8q", queen},
        {promotion_fen, "E7E8Q", queen},
        {promotion_fen, "e7e8n", night},
        {promotion_fen, "e7e8", 0},
        {promotion_fen, "e7e8k", 0},
        {castling_fen, "e1g1", encode_move(E1, G1, 0, ESQ, KING, CASTLE_SHORT)},
        {castling_fen, "e1c1", encode_move(E1, C1, 0, ESQ, KING, CASTLE_LONG)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Text is matched against the legal moves of the current position, so the position has to
        // be set before each parse. With a1 as square 0, file i would be 8: i1 would come to 8,
        // which is a2, and i3 to 8 + 16 = 24, which is a4.
        set_position(c.fen);
        EXPECT_EQ(parse_move_text(c.text), c.move);
    }
}

TEST(TakeBack, WalksTheMoveNumberAndPositionBack) {
    set_position(START_FEN);
    const HashKey start = hash_key;
    // A freshly set position has no game moves behind it, so there is nothing to take back.
    EXPECT_FALSE(take_back_move());
    play_moves("e2e4");
    // The move number rises only after Black's move, so it is still 1 here and becomes 2 after
    // e7e5.
    EXPECT_EQ(fullmove_number, 1);
    play_moves("e7e5");
    EXPECT_EQ(fullmove_number, 2);
    EXPECT_EQ(history_count, 2);
    EXPECT_TRUE(take_back_move());
    EXPECT_EQ(fullmove_number, 1);
    EXPECT_EQ(side_to_move, BLACK);
    EXPECT_EQ(ep_square[0], 0); // no black pawn could take on e3
    EXPECT_TRUE(take_back_move());
    // Taking back White's move must leave the number alone; only undoing Black's move lowers it.
    EXPECT_EQ(fullmove_number, 1);
    EXPECT_EQ(hash_key, start);
    // All four castling rights are held as bits, and 15 has all of them set.
    EXPECT_EQ(castle_rights[0], 15);
    // The root move list must be rebuilt for the restored position: 16 pawn moves and 4 knight
    // moves.
    EXPECT_EQ(root_move_count, 20);
    EXPECT_FALSE(take_back_move());
}

// Mate takes precedence over the fifty-move rule: a1a8 raises the counter from 99 to 100 but still
// reports BLACK_MATED. For repetition the starting position counts as the first occurrence, so
// four knight moves make the second and eight the third.
TEST(PlayGameMove, ReportsTheEndOfTheGame) {
    const struct {
        const char* name;
        const char* fen;
        const char* moves;
        // 0 means that the game goes on.
        int         code;
    } cases[] = {
        {"white mated", START_FEN, "f2f3 e7e5 g2g4 d8h4", WHITE_MATED},
        {"black mated", START_FEN, "e2e4 e7e5 f1c4 b8c6 d1h5 g8f6 h5f7", BLACK_MATED},
        {"stalemate", "7k/8/8/5Q2/8/8/8/K7 w - - 0 1", "f5g6", STALEMATE},
        {"fifty moves", "4k3/8/8/8/8/8/8/R3K3 w - - 99 60", "a1a2", FIFTY_MOVE_RULE},
        {"mate on the fiftieth", "7k/8/6K1/8/8/8/8/R7 w - - 99 80", "a1a8", BLACK_MATED},
        {"third time", START_FEN, "g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8", REPETITION},
        {"second time", START_FEN, "g1f3 g8f6 f3g1 f6g8", 0},
        {"bare kings", "4k3/8/8/8/8/8/3r4/4K3 w - - 0 1", "e1d2", NO_MATING_FORCE},
        // Claimed only where no sequence of legal moves can mate.
        {"knight alone", "4k3/8/8/8/8/8/3r4/4K1N1 w - - 0 1", "e1d2", NO_MATING_FORCE},
        {"bishops of one colour", "2b1k3/8/8/8/8/8/3r4/4KB2 w - - 0 1", "e1d2", NO_MATING_FORCE},
        {"bishops of both colours", "3bk3/8/8/8/8/8/3r4/4KB2 w - - 0 1", "e1d2", 0},
        {"knight against knight", "4k1n1/8/8/8/8/8/3r4/4K1N1 w - - 0 1", "e1d2", 0},
        {"two knights", "4k3/8/8/8/8/8/3r4/4KNN1 w - - 0 1", "e1d2", 0},
        {"bishop against pawn", "4k3/4p3/8/8/8/8/8/4KB2 w - - 0 1", "f1c4", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(set_position(c.fen));
        EXPECT_EQ(play_moves(c.moves), c.code);
    }
}

// Fifty rounds of four moves make 200, at which point the oldest 20 are dropped and 180 remain.
// The move number is unaffected by this and reaches 1 + 100 = 101.
TEST(PlayGameMove, DropsTheOldestTwentyMovesAtTwoHundred) {
    set_position(START_FEN);
    for (int i = 0; i < 50; ++i)
        play_moves("g1f3 g8f6 f3g1 f6g8");
    EXPECT_EQ(history_count, 180);
    EXPECT_EQ(fullmove_number, 101);
    int taken = 0;
    while (take_back_move())
        ++taken;
    EXPECT_EQ(taken, 180);
    // The 180 moves that can be undone are 90 full moves, so the number ends at 101 - 90 = 11, not
    // at 1. The dropped moves are out of reach.
    EXPECT_EQ(fullmove_number, 11);
}

TEST(Repetition, LooksBackEvenDistancesWithinTheFiftyMoveCounter) {
    // No castling rights are given, so the rooks can leave and return to exactly the same
    // position; with rights, the first rook move would change it for good.
    const char* rooks = "4k2r/8/8/8/8/8/8/R3K3 w - - 0 1";
    const struct {
        const char* name;
        const char* fen;
        const char* game;  // moves played into the game before the search line
        const char* line;  // moves of the search line
        // A counter of 9 hides a repeat ten plies back, and 3 hides one four plies back. With 8
        // forced after only two moves, the search must stop at the first recorded position.
        int         fifty; // overrides the counter of the last ply when not negative
        bool        once;  // is_repetition with one earlier occurrence enough
        bool        twice; // ... with two needed
    } cases[] = {
        {"ply 4 repeats the root", START_FEN, "", "g1f3 g8f6 f3g1 f6g8", -1, true, false},
        {"counter 3 looks nowhere", START_FEN, "", "g1f3 g8f6 f3g1 f6g8", 3, false, false},
        {"ply 2 repeats the game", START_FEN, "g1f3 g8f6", "f3g1 f6g8", -1, true, false},
        {"twice in the game", START_FEN, "g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1", "f6g8", -1, true,
         true},
        {"ten plies back", rooks, "", "a1a2 h8h7 a2a3 h7h6 a3a4 h6h5 a4a5 h5h4 a5a1 h4h8", -1, true,
         false},
        {"ten plies back, counter 9", rooks, "",
         "a1a2 h8h7 a2a3 h7h6 a3a4 h6h5 a4a5 h5h4 a5a1 h4h8", 9, false, false},
        {"history exhausted", START_FEN, "", "g1f3 g8f6", 8, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(set_position(c.fen));
        play_moves(c.game);
        // The search line starts from the position the game has reached, so the game moves must be
        // played first. Two game moves and two line moves together return to the start position,
        // four plies back.
        const int ply = make_line(c.line);
        if (c.fifty >= 0)
            fifty[ply] = c.fifty;
        EXPECT_EQ(is_repetition(ply, true), c.once);
        EXPECT_EQ(is_repetition(ply, false), c.twice);
    }
}

// A position repeated inside the search line is a draw at once, while one seen a single time in
// the game before it is not. At a counter of 100 a check with an escape is still a draw, but
// checkmate is not.
TEST(NodeIsDraw, CombinesRepetitionFiftyMovesAndMaterial) {
    const struct {
        const char* name;
        const char* fen;
        const char* game;
        const char* line;
        bool        draw;
    } cases[] = {
        {"ply 4 repeats the root", START_FEN, "", "g1f3 g8f6 f3g1 f6g8", true},
        {"ply 1 seen once before", START_FEN, "g1f3 g8f6 f3g1", "f6g8", false},
        {"ply 1 seen twice before", START_FEN, "g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1", "f6g8", true},
        {"fifty, quiet", "7k/8/8/6K1/8/8/8/R7 w - - 99 80", "", "a1a2", true},
        {"fifty, check with a way out", "7k/8/8/6K1/8/8/8/R7 w - - 99 80", "", "a1a8", true},
        {"fifty, checkmate", "7k/8/6K1/8/8/8/8/R7 w - - 99 80", "", "a1a8", false},
        {"bare kings", "4k3/8/8/8/8/8/3r4/4K3 w - - 0 1", "", "e1d2", true},
        {"rook left", "4k3/8/8/8/8/8/3r4/4K3 w - - 0 1", "", "e1f1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(set_position(c.fen));
        play_moves(c.game);
        // make_line plays the moves while the argument is evaluated, so the position is already on
        // the board when the node is judged.
        EXPECT_EQ(node_is_draw(make_line(c.line)), c.draw);
    }
}

TEST(MatingMaterial, TellsWhichColourCanStillMate) {
    const struct {
        const char* fen;
        // Bit 1 stands for White and bit 2 for Black, so 3 means both can mate. This is looser
        // than the rule that ends a game: two knights count as 0 here, yet play_game_move lets
        // such a game continue.
        int         sides;
    } cases[] = {
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", 0},     {"4k3/8/8/8/8/8/8/4KNN1 w - - 0 1", 0},
        {"4k1n1/8/8/8/8/8/8/4K1N1 w - - 0 1", 0}, {"4k3/8/8/8/8/8/8/4KB2 w - - 0 1", 0},
        {"4k3/8/8/8/8/8/8/4KBN1 w - - 0 1", 1},   {"4k3/8/8/8/8/B7/8/2B1K3 w - - 0 1", 1},
        {"4k3/4p3/8/8/8/8/8/4KB2 w - - 0 1", 2},  {"r3k3/8/8/8/8/8/8/4K2Q w - - 0 1", 3},
        {"4k3/8/8/8/8/8/P7/4K3 w - - 0 1", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        ASSERT_TRUE(set_position(c.fen));
        EXPECT_EQ(mating_material(), c.sides);
    }
}

// The score must be below -600, so -601 resigns and -600 does not. Being a queen down is enough
// material, a rook is not, and the deficit must be on the engine's own side.
TEST(ResignCheck, GivesUpOnlyWhenScoreAndMaterialAreBothLost) {
    const char* white_down = "4k3/8/8/8/8/8/8/q3K3 w - - 0 1";
    const char* black_down = "Q3k3/8/8/8/8/8/8/4K3 b - - 0 1";
    const struct {
        const char* name;
        const char* fen;
        int         side;
        int         score;
        int         code;
    } cases[] = {
        {"white lost", white_down, WHITE, -601, WHITE_RESIGNS},
        {"score not low enough", white_down, WHITE, -600, 0},
        {"black lost", black_down, BLACK, -601, BLACK_RESIGNS},
        {"the other side is behind", black_down, WHITE, -700, 0},
        {"only a rook behind", "4k3/8/8/8/8/8/8/r3K3 w - - 0 1", WHITE, -700, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(set_position(c.fen));
        // resign_check takes no arguments and reads the side and score from these globals, so both
        // are set before the call.
        engine_side = c.side;
        last_score  = c.score;
        EXPECT_EQ(resign_check(), c.code);
    }
    set_position(START_FEN);
}

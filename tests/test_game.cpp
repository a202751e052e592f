// Game moves: move text, take-back, game end and the record's limit.
#include <gtest/gtest.h>
#include "core/history.h"
#include "core/move.h"
#include "core/position.h"
#include "front/game.h"
#include "front/setup.h"
#include "movegen/gen.h"
#include "tests/helpers.h"

// Parsing succeeds only for a move that is legal in the current position, so "e2e5" gives 0
// although its squares are well formed. Castling is written as the king's two-square step, e1g1 or
// e1c1.
TEST(ParseMoveText, MatchesSquaresAndPromotionOfALegalMove) {
    const Move  e2e4          = encode_move(E2, E4, 0, ESQ, PAWN, DOUBLE_PUSH);
    const Move  a2a4          = encode_move(A2, A4, 0, ESQ, PAWN, DOUBLE_PUSH);
    // Both promotions share their squares and differ only in the piece, which is why "e7e8"
    // without a letter cannot be resolved and gives 0.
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
        // The cases switch between three positions, so each one sets its own board before parsing.
        set_position(c.fen);
        EXPECT_EQ(parse_move_text(c.text), c.move);
    }
}

TEST(TakeBack, WalksTheMoveNumberAndPositionBack) {
    set_position(START_FEN);
    // Kept so that the position after both take-backs can be compared with the start by its key.
    const HashKey start = hash_key;
    EXPECT_FALSE(take_back_move());
    play_moves("e2e4");
    EXPECT_EQ(fullmove_number, 1);
    play_moves("e7e5");
    EXPECT_EQ(fullmove_number, 2);
    EXPECT_EQ(history_count, 2);
    // Undoes e7e5, so Black is to move again and the number falls from 2 to 1.
    EXPECT_TRUE(take_back_move());
    EXPECT_EQ(fullmove_number, 1);
    EXPECT_EQ(side_to_move, BLACK);
    EXPECT_EQ(ep_square[0], 0); // no black pawn could take on e3
    EXPECT_TRUE(take_back_move());
    EXPECT_EQ(fullmove_number, 1);
    EXPECT_EQ(hash_key, start);
    EXPECT_EQ(castle_rights[0], 15);
    EXPECT_EQ(root_move_count, 20);
    // Both moves are gone by now, so a further call must report failure again instead of reading
    // before the record's first entry.
    EXPECT_FALSE(take_back_move());
}

// The draw by material is claimed just after the king takes on d2 and leaves too little. Bishops
// on c8 and f1 share a square colour and end the game; with d8 and f1 the colours differ, mate
// remains possible and the code is 0.
TEST(PlayGameMove, ReportsTheEndOfTheGame) {
    const struct {
        const char* name;
        const char* fen;
        const char* moves;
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
        // ASSERT ends the test if the position is refused, since the moves would otherwise be
        // played on the wrong board.
        ASSERT_TRUE(set_position(c.fen));
        EXPECT_EQ(play_moves(c.moves), c.code);
    }
}

TEST(PlayGameMove, DropsTheOldestTwentyMovesAtTwoHundred) {
    set_position(START_FEN);
    // Repetition is reported along the way, but play_game_move keeps accepting moves, so all 200
    // are recorded.
    for (int i = 0; i < 50; ++i)
        play_moves("g1f3 g8f6 f3g1 f6g8");
    // 200 moves less the 20 oldest.
    EXPECT_EQ(history_count, 180);
    EXPECT_EQ(fullmove_number, 101);
    int taken = 0;
    // Counts the moves that can really be undone, which must agree with history_count. The loop
    // ends when take_back_move finds the record empty.
    while (take_back_move())
        ++taken;
    EXPECT_EQ(taken, 180);
    // The 20 dropped moves were 10 full moves, so the earliest position still reachable has number
    // 1 + 10 = 11.
    EXPECT_EQ(fullmove_number, 11);
}

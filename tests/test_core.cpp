// Board core: primitives, tables, attack queries, make/unmake, keys.
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include "core/attacks.h"
#include "core/move.h"
#include "front/setup.h"
#include "movegen/gen.h"
#include "tools/perft_count.h"

namespace {
// Every field of the Position, for before/after comparisons.
struct Snapshot {
    int      board[64];
    Bitboard piece_sets[16];
    Bitboard occ[3];
    int      piece_count[16];
    int      kings[2];
    int      side;
    HashKey  key;

    static Snapshot take() {
        Snapshot s;
        std::memset(&s, 0, sizeof s); // padding too, for memcmp
        std::memcpy(s.board, ::board, sizeof s.board);
        std::memcpy(s.piece_sets, ::piece_sets, sizeof s.piece_sets);
        s.occ[0] = occ_r90, s.occ[1] = occ_h1a8, s.occ[2] = occ_a1h8;
        std::memcpy(s.piece_count, ::piece_count, sizeof s.piece_count);
        s.kings[0] = white_king_sq, s.kings[1] = black_king_sq;
        s.side = side_to_move, s.key = hash_key;
        return s;
    }
    bool operator==(const Snapshot& o) const { return std::memcmp(this, &o, sizeof o) == 0; }
};

Bitboard squares(std::initializer_list<int> list) {
    Bitboard set = 0;
    for (int s : list)
        set |= bit(s);
    return set;
}
} // namespace

TEST(Position, RebuildOfTheStartPosition) {
    set_position(START_FEN);
    EXPECT_EQ(piece_count[WHITE], 3900);
    EXPECT_EQ(piece_count[BLACK], 3900);
    EXPECT_EQ(piece_count[WHITE_PIECES], 7);
    EXPECT_EQ(piece_count[BLACK_PIECES], 7);
    EXPECT_EQ(piece_count[KING], 1);
    EXPECT_EQ(piece_count[BLACK | KING], 1);
    EXPECT_EQ(white_king_sq, E1);
    EXPECT_EQ(black_king_sq, E8);
    EXPECT_EQ(piece_sets[DIAGONAL_SLIDERS], squares({C1, D1, F1, C8, D8, F8}));
    EXPECT_EQ(piece_sets[STRAIGHT_SLIDERS], squares({A1, D1, H1, A8, D8, H8}));
}

TEST(Position, KeyWithoutRightsIsTheMenAndTheSide) {
    for (const char* fen : {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "4k3/8/8/8/8/8/8/R3K3 b - - 0 1"}) {
        SCOPED_TRACE(fen);
        set_position(fen);
        HashKey expected = zobrist[ROOK][A1] ^ zobrist[KING][E1] ^ zobrist[BLACK | KING][E8];
        if (side_to_move == BLACK)
            expected ^= side_key;
        EXPECT_EQ(hash_key, expected);
    }
}

TEST(Primitives, PairsRestoreEveryField) {
    set_position("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    const Snapshot before  = Snapshot::take();
    const int      codes[] = {QUEEN, BLACK | QUEEN, KNIGHT, ROOK, BLACK | BISHOP, PAWN};
    for (int code : codes) {
        SCOPED_TRACE(code);
        add_man(D4, code);
        EXPECT_EQ(piece_count[code], 1);
        EXPECT_EQ((piece_sets[DIAGONAL_SLIDERS] & bit(D4)) != 0, (code & 5) == 5);
        EXPECT_EQ((piece_sets[STRAIGHT_SLIDERS] & bit(D4)) != 0, (code & 6) == 6);
        move_man(D4, G7, code);
        EXPECT_EQ(board[G7], code);
        move_man(G7, D4, code);
        remove_man(D4, code);
        EXPECT_TRUE(Snapshot::take() == before);
    }
}

TEST(PrimitivesDeathTest, ChecksNameExpressionAndFile) {
    set_position(START_FEN);
    EXPECT_DEATH(add_man(E1, QUEEN), "move\\.cpp.*board\\[b1\\]==ESQ");
    EXPECT_DEATH(move_man(E4, E5, PAWN), "move\\.cpp.*board\\[b1\\]==c1 && board\\[b2\\]==ESQ");
    EXPECT_DEATH(move_man(E2, E7, PAWN), "move\\.cpp.*board\\[b1\\]==c1 && board\\[b2\\]==ESQ");
    EXPECT_DEATH(remove_man(E1, KING),
                 "move\\.cpp.*\\(board\\[b2\\]==c1\\) && \\(\\(c1 & TYPE\\) != KING\\)");
    ScoredMove list[MAX_MOVES];
    Bitboard   pinned = 0;
    EXPECT_DEATH(gen_piece_moves(list, ~Bitboard(0), pinned, w_pawn),
                 "gen\\.cpp.*\\(men & \\(w_pawn \\| b_pawn\\)\\)==0");
    pinned = bit(E1);
    EXPECT_DEATH(gen_piece_moves(list, ~Bitboard(0), pinned, bit(E1)), "gen\\.cpp.*`0'");
}

TEST(Geometry, LinesAndBetween) {
    EXPECT_EQ(direction[A1][A1], 0);
    EXPECT_EQ(between[A1][A1], ~Bitboard(0));
    EXPECT_EQ(between[A1][B2], 0u);
    EXPECT_EQ(between[A1][H8], squares({B2, C3, D4, E5, F6, G7}));
    EXPECT_EQ(direction[A1][B3], 0);
    EXPECT_EQ(between[A1][B3], ~Bitboard(0));
    const int steps[][3] = {{E4, E8, 8}, {E4, E1, -8}, {E4, H4, 1}, {E4, A4, -1},
                            {E4, H7, 9}, {E4, B1, -9}, {E4, A8, 7}, {E4, H1, -7}};
    for (const auto& c : steps)
        EXPECT_EQ(direction[c[0]][c[1]], c[2]) << c[0] << "->" << c[1];
}

TEST(Geometry, SliderLookups) {
    set_position("7k/8/8/8/8/8/8/7K w - - 0 1"); // the kings end the lines they stand on
    EXPECT_EQ(count_men(rook_attacks(A1)), 14);
    EXPECT_EQ(bishop_attacks(A1), squares({B2, C3, D4, E5, F6, G7, H8}));
    EXPECT_EQ(count_men(bishop_attacks(D4)), 13);
    add_man(A1, ROOK);
    add_man(D1, KNIGHT);
    add_man(E1, BISHOP);
    EXPECT_EQ(rank_attacks(A1), squares({B1, C1, D1}));
    EXPECT_EQ(file_attacks(A1), squares({A2, A3, A4, A5, A6, A7, A8}));
}

TEST(Geometry, EndSquaresOfALineNeverChangeALookup) {
    // The h-file square of a rank and the rank-1 square of a file are outside the index.
    set_position("4k3/8/8/8/8/8/8/K7 w - - 0 1");
    const Bitboard rank_before = rank_attacks(B3), file_before = file_attacks(C5);
    add_man(H3, ROOK);
    add_man(C1, ROOK);
    EXPECT_EQ(rank_attacks(B3), rank_before);
    EXPECT_EQ(file_attacks(C5), file_before);
}

TEST(Geometry, PawnAttacksAtTheEdges) {
    for (Square s = A8; s <= H8; ++s)
        EXPECT_EQ(white_pawn_attacks[s], 0u);
    for (Square s = A1; s <= H1; ++s)
        EXPECT_EQ(black_pawn_attacks[s], 0u);
    EXPECT_EQ(white_pawn_attacks[H2], bit(G3));
    EXPECT_EQ(black_pawn_attacks[A7], bit(B6));
}

TEST(Attacks, QueriesOnSmallPositions) {
    set_position(START_FEN);
    EXPECT_TRUE(is_attacked(E3, WHITE));
    EXPECT_FALSE(is_attacked(E3, BLACK));
    EXPECT_TRUE(is_attacked(F3, WHITE));
    EXPECT_EQ(attackers_to(F3) & piece_sets[WHITE], squares({E2, G2, G1}));
    EXPECT_EQ(attackers_to(E4), 0u);

    ASSERT_TRUE(set_position("7k/8/8/8/Q7/8/8/R3K3 w - - 0 1"));
    EXPECT_EQ(attackers_to(A8), bit(A4)); // no x-ray through the queen
    EXPECT_TRUE(is_attacked(G7, BLACK));  // the king counts, defended or not
}

// Every move of every kind, made and unmade, restores every field; the incremental key
// after each make equals the key rebuilt from scratch.
TEST(MakeUnmake, RestoresEveryFieldForEveryKind) {
    const char* fens[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
        "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
        "r3k2r/8/8/8/3pP3/8/8/R3K2R b KQkq e3 0 1",
        "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
    };
    ScoredMove list[MAX_MOVES];
    for (const char* fen : fens) {
        SCOPED_TRACE(fen);
        ASSERT_TRUE(set_position(fen));
        const Snapshot before = Snapshot::take();
        ScoredMove*    end    = gen_legal(list, 0);
        for (ScoredMove* m = list; m != end; ++m) {
            SCOPED_TRACE(m->move);
            make_move(0, m->move);
            const HashKey incremental  = hash_key;
            const int     saved_rights = castle_rights[0], saved_ep = ep_square[0];
            castle_rights[0] = castle_rights[1], ep_square[0] = ep_square[1];
            rebuild_position();
            EXPECT_EQ(hash_key, incremental);
            castle_rights[0] = saved_rights, ep_square[0] = saved_ep;
            hash_key = incremental;
            unmake_move(0, m->move);
            EXPECT_TRUE(Snapshot::take() == before);
        }
    }
}

TEST(MakeUnmake, PerPlyState) {
    struct Case {
        const char* fen;
        Move        move;
        int         rights, ep, fifty;
    } cases[] = {
        // Quiet knight move counts on; castling resets and drops both rights.
        {"r3k2r/8/8/8/8/8/8/R3K1NR w KQkq - 7 1", encode_move(G1, F3, 0, ESQ, KNIGHT, NORMAL), 15,
         0, 8},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 7 1", encode_move(E1, G1, 0, ESQ, KING, CASTLE_SHORT),
         12, 0, 0},
        // A rook taken on its corner removes the owner's right though it never moved.
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 7 1", encode_move(A1, A8, 0, BLACK | ROOK, ROOK, NORMAL),
         5, 0, 0},
        // e2-e4 sets the en-passant square only with a black pawn to take.
        {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", encode_move(E2, E4, 0, ESQ, PAWN, DOUBLE_PUSH), 0, 0,
         0},
        {"4k3/8/8/8/3p4/8/4P3/4K3 w - - 0 1", encode_move(E2, E4, 0, ESQ, PAWN, DOUBLE_PUSH), 0, E3,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        ASSERT_TRUE(set_position(c.fen));
        make_move(0, c.move);
        EXPECT_EQ(castle_rights[1], c.rights);
        EXPECT_EQ(ep_square[1], c.ep);
        EXPECT_EQ(fifty[1], c.fifty);
        unmake_move(0, c.move);
    }
}

TEST(MakeUnmake, EnPassantRemovesThePawnBehind) {
    set_position("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1");
    const Move m = encode_move(E5, D6, 0, BLACK | PAWN, PAWN, EN_PASSANT);
    EXPECT_EQ(m, 0x03190AE4u);
    make_move(0, m);
    EXPECT_EQ(board[D5], ESQ);
    EXPECT_EQ(board[D6], PAWN);
    unmake_move(0, m);
    EXPECT_EQ(board[D5], BLACK | PAWN);
    EXPECT_EQ(board[E5], PAWN);
}

TEST(Keys, EditionsWithoutCompiledKeysDrawTheirOwn) {
    static HashKey drawn[16][64], again[16][64];
    std::srand(1); // the unseeded generator's state
    fill_random_keys(drawn);
    std::srand(1);
    fill_random_keys(again);
    EXPECT_EQ(std::memcmp(drawn, again, sizeof drawn), 0);
    EXPECT_NE(std::memcmp(drawn, compiled_keys, sizeof drawn), 0);
    EXPECT_EQ(zobrist, compiled_keys); // this test binary is edition 1.2
}

// Board update primitives and their checks, make and unmake of every kind of move.
#include <gtest/gtest.h>
#include <cstring>
#include "core/move.h"
#include "core/position.h"
#include "front/setup.h"
#include "movegen/gen.h"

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
} // namespace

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

// A null move passes the turn: the key after it is the key rebuilt from scratch for the same
// men with the other side to move and no en-passant square, and its take-back restores every
// field.
TEST(MakeUnmake, NullMovePassesTheTurnAndRestores) {
    const char* fens[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 3 1",
        "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
        "r3k2r/8/8/8/3pP3/8/8/R3K2R b Kq e3 0 1",
    };
    for (const char* fen : fens) {
        SCOPED_TRACE(fen);
        ASSERT_TRUE(set_position(fen));
        const Snapshot before = Snapshot::take();
        make_null_move(0);
        EXPECT_EQ(side_to_move, before.side ^ BLACK);
        EXPECT_EQ(castle_rights[1], castle_rights[0]);
        EXPECT_EQ(ep_square[1], 0);
        EXPECT_EQ(fifty[1], fifty[0] + 1);
        const HashKey incremental  = hash_key;
        const int     saved_rights = castle_rights[0], saved_ep = ep_square[0];
        ep_square[0] = 0;
        rebuild_position();
        EXPECT_EQ(hash_key, incremental);
        castle_rights[0] = saved_rights, ep_square[0] = saved_ep;
        hash_key = incremental;
        unmake_null_move(0);
        EXPECT_TRUE(Snapshot::take() == before);
    }
}

// Board update primitives, then the move word's make and unmake.
#include "core/move.h"
#include "core/castling.h"
#include "core/check.h"
#include "core/geometry.h"

// Plays and takes back moves while keeping the board array, piece sets, rotated occupancies,
// counts and hash key in step. The three primitives change one man at a time, and the make and
// unmake functions combine them with the state that is not on the board. Making at ply k reads
// state k and writes k + 1, so unmaking with the same k finds the old state intact. Moves must be
// unmade in reverse order, and k + 1 must stay below PLY_STATES.
PER_THREAD int castle_rights[PLY_STATES];
PER_THREAD int ep_square[PLY_STATES];
PER_THREAD int fifty[PLY_STATES];

void add_man(Square b1, int c1) {
    // clang-format off
    VAROX_CHECK(board[b1]==ESQ);
    // clang-format on
    occ_r90 |= r90_mask[b1];
    occ_h1a8 |= h1a8_mask[b1];
    occ_a1h8 |= a1h8_mask[b1];
    piece_sets[c1] |= square_mask[b1];
    // The colour bit alone indexes the set of all that colour's men; in piece_count the same index
    // holds the sum of their values.
    piece_sets[c1 & BLACK] |= square_mask[b1];
    board[b1] = c1;
    hash_key ^= zobrist[c1][b1];
    piece_count[c1] += 1;
    piece_count[c1 & BLACK] += piece_value[c1];
    if ((c1 & TYPE) == PAWN)
        return;
    piece_count[(c1 & BLACK) + WHITE_PIECES] += 1;
    // Bit 2 marks the sliders: bishop 5, rook 6, queen 7. A queen passes both tests below and so
    // joins both slider sets.
    if (c1 & 4) {
        if ((c1 & 5) == 5)
            piece_sets[DIAGONAL_SLIDERS] |= square_mask[b1];
        if ((c1 & 6) == 6)
            piece_sets[STRAIGHT_SLIDERS] |= square_mask[b1];
    }
}

void move_man(Square b1, Square b2, int c1) {
    // clang-format off
    VAROX_CHECK(board[b1]==c1 && board[b2]==ESQ);
    // clang-format on
    const Bitboard m = square_mask[b1] | square_mask[b2];
    // XOR with both bits clears b1 and sets b2 in one step, which is right only because the check
    // has established that b1 is held and b2 is empty. Counts stay as they are.
    piece_sets[c1] ^= m;
    piece_sets[c1 & BLACK] ^= m;
    occ_r90 ^= r90_mask[b1] | r90_mask[b2];
    occ_h1a8 ^= h1a8_mask[b1] | h1a8_mask[b2];
    occ_a1h8 ^= a1h8_mask[b1] | a1h8_mask[b2];
    board[b1] = ESQ;
    board[b2] = c1;
    hash_key ^= zobrist[c1][b1] ^ zobrist[c1][b2];
    if (c1 & 4) {
        if ((c1 & 5) == 5)
            piece_sets[DIAGONAL_SLIDERS] ^= m;
        if ((c1 & 6) == 6)
            piece_sets[STRAIGHT_SLIDERS] ^= m;
    }
}

// A king can only be moved, never removed, so a move that captures one stops the program here.
void remove_man(Square b2, int c1) {
    // clang-format off
    VAROX_CHECK((board[b2]==c1) && ((c1 & TYPE) != KING));
    // clang-format on
    occ_r90 &= ~r90_mask[b2];
    occ_h1a8 &= ~h1a8_mask[b2];
    occ_a1h8 &= ~a1h8_mask[b2];
    piece_sets[c1] &= clear_mask[b2];
    piece_sets[c1 & BLACK] &= clear_mask[b2];
    board[b2] = ESQ;
    hash_key ^= zobrist[c1][b2];
    piece_count[c1] -= 1;
    piece_count[c1 & BLACK] -= piece_value[c1];
    if ((c1 & TYPE) == PAWN)
        return;
    piece_count[(c1 & BLACK) + WHITE_PIECES] -= 1;
    if (c1 & 4) {
        if ((c1 & 5) == 5)
            piece_sets[DIAGONAL_SLIDERS] &= clear_mask[b2];
        if ((c1 & 6) == 6)
            piece_sets[STRAIGHT_SLIDERS] &= clear_mask[b2];
    }
}

// The right of a castling move of `side`, CASTLE_SHORT or CASTLE_LONG. The standard game's
// rook squares are read as steps from the king's square, the same for both colours: the
// faithful editions' constant table makes them the numbers 3, 1, -4 and -1.
static inline const CastlingRight& castling_right_of(int side, int kind) {
    // Kinds are 1 for short and 2 for long, so White's rights are entries 0 and 1 and Black's are
    // 2 and 3.
    return side ? castling.right[kind + 1] : castling.right[kind - 1];
}

// Castling where the rook may stand on its destination, the king on its own, or each on the
// other's (Chess960): the rook leaves the board while the king moves.
static inline void castle_men(Square king_from, Square king_to, Square rook_from, Square rook_to,
                              int king) {
    const int rook = (king & BLACK) | ROOK;
    remove_man(rook_from, rook);
    // A king that stays put must skip move_man, whose check fails when both squares are the same.
    // The rook comes back last because the king may have been standing on its destination.
    if (king_from != king_to)
        move_man(king_from, king_to, king);
    add_man(rook_to, rook);
}

void make_move(int k, Move m) {
    const int from = move_from(m), to = move_to(m);
    const int c    = move_captured(m);
    int       p    = move_moving(m);
    const int side = side_to_move;

    castle_rights[k + 1] = castle_rights[k];
    ep_square[k + 1]     = 0;
    // Rights use indexes 0 to 15 of this key table and en-passant squares 16 to 47, so they cannot
    // collide. Entry 0 must be zero: nothing is XORed in here for a new state without an
    // en-passant square, yet unmake_move XORs out its entry 0.
    hash_key ^= castle_ep_key[ep_square[k]];
    fifty[k + 1] = (c != ESQ || (p & TYPE) == PAWN) ? 0 : fifty[k] + 1;

    // Kings and rooks (bit 0 clear) and captured rooks are the only moves that can touch
    // the castling rights.
    if (!(p & 1) || (c & TYPE) == ROOK) {
        if (p == KING)
            white_king_sq = to;
        else if (p == (BLACK | KING))
            black_king_sq = to;
        // A king that moves and a castling rook that leaves its square or is taken there lose
        // their rights; other men of these kinds on those squares cannot hold a right.
        int rights = castle_rights[k];
        if ((p & TYPE) == KING)
            rights &= side ? ~(BLACK_SHORT | BLACK_LONG) : ~(WHITE_SHORT | WHITE_LONG);
        // The OR keeps the other colour's rights. A white rook leaving h1 gives 14 | 12 = 14 and
        // drops WHITE_SHORT, while a black rook leaving h1 gives 14 | 3 = 15 and drops nothing.
        if (p == ROOK || p == (BLACK | ROOK))
            rights &= castling.kept[from] | (side ? 3 : 12);
        if (c == ROOK || c == (BLACK | ROOK))
            rights &= castling.kept[to] | (side ? 12 : 3);
        castle_rights[k + 1] = rights;
        hash_key ^= castle_ep_key[rights] ^ castle_ep_key[castle_rights[k]];
    }

    switch (move_kind(m)) {
    case CASTLE_SHORT: {
        const CastlingRight& r = castling_right_of(side, CASTLE_SHORT);
        // This branch moves the king itself, so it must do the closing side and key updates and
        // return before the shared move_man.
        if (castling.chess960) {
            castle_men(from, to, r.rook_from, r.rook_to, p);
            fifty[k + 1] = 0;
            hash_key ^= side_key;
            side_to_move ^= 8;
            return;
        }
        // From e1 (4) the rook goes from 4 + 3 = 7 to 4 + 1 = 5; the king follows in the shared
        // code at the end.
        const Square rook = from + (r.rook_from - r.king_from);
        move_man(rook, from + (r.rook_to - r.king_from), board[rook]);
        fifty[k + 1] = 0;
        break;
    }
    case CASTLE_LONG: {
        const CastlingRight& r = castling_right_of(side, CASTLE_LONG);
        if (castling.chess960) {
            castle_men(from, to, r.rook_from, r.rook_to, p);
            fifty[k + 1] = 0;
            hash_key ^= side_key;
            side_to_move ^= 8;
            return;
        }
        const Square rook = from + (r.rook_from - r.king_from);
        move_man(rook, from + (r.rook_to - r.king_from), board[rook]);
        fifty[k + 1] = 0;
        break;
    }
    case EN_PASSANT:
        // The captured pawn is not on the destination: for e5 takes d6, to is 43 and the pawn
        // stands on 35. The shared removal at to would fail its check, so this case finishes on
        // its own.
        remove_man(side ? to + 8 : to - 8, c);
        move_man(from, to, p);
        hash_key ^= side_key;
        side_to_move ^= 8;
        return;
    case PROMOTION:
        // The pawn is exchanged on its starting square, and the new piece then travels through the
        // shared code, which also handles a capture.
        remove_man(from, p);
        p = move_promotion(m) + side;
        add_man(from, p);
        break;
    case DOUBLE_PUSH: {
        // The square is recorded only if an enemy pawn attacks it, so a double push that nobody
        // can answer en passant hashes like any other position. After e2-e4 the candidate is e3
        // (20), and black pawns on d4 or f4 count; pins are not considered.
        const int      candidate = side ? to + 8 : to - 8;
        const Bitboard capturers =
            side ? black_pawn_attacks[candidate] & w_pawn : white_pawn_attacks[candidate] & b_pawn;
        if (capturers) {
            ep_square[k + 1] = candidate;
            hash_key ^= castle_ep_key[candidate];
        }
        break;
    }
    default:
        break;
    }
    // The captured man must go first, since move_man demands an empty destination.
    if (c != ESQ)
        remove_man(to, c);
    move_man(from, to, p);
    hash_key ^= side_key;
    side_to_move ^= 8;
}

void unmake_move(int k, Move m) {
    const int from = move_from(m), to = move_to(m);
    const int c = move_captured(m);
    const int p = move_moving(m);

    // Flipping the side first makes side the colour that played the move, as it was in make_move.
    side_to_move ^= 8;
    const int side = side_to_move;
    // Only the en-passant and side terms are undone here; the primitives below cancel the men's
    // terms as they put them back.
    hash_key ^= castle_ep_key[ep_square[k + 1]] ^ castle_ep_key[ep_square[k]] ^ side_key;

    if (!(p & 1) || (c & TYPE) == ROOK) {
        if (p == KING)
            white_king_sq = from;
        else if (p == (BLACK | KING))
            black_king_sq = from;
        hash_key ^= castle_ep_key[castle_rights[k + 1]] ^ castle_ep_key[castle_rights[k]];
    }

    switch (move_kind(m)) {
    case CASTLE_SHORT: {
        const CastlingRight& r = castling_right_of(side, CASTLE_SHORT);
        if (castling.chess960) {
            // The same helper runs backwards with each pair of squares exchanged.
            castle_men(to, from, r.rook_to, r.rook_from, p);
            return;
        }
        const Square rook = from + (r.rook_to - r.king_from);
        move_man(rook, from + (r.rook_from - r.king_from), board[rook]);
        break;
    }
    case CASTLE_LONG: {
        const CastlingRight& r = castling_right_of(side, CASTLE_LONG);
        if (castling.chess960) {
            castle_men(to, from, r.rook_to, r.rook_from, p);
            return;
        }
        const Square rook = from + (r.rook_to - r.king_from);
        move_man(rook, from + (r.rook_from - r.king_from), board[rook]);
        break;
    }
    case EN_PASSANT:
        move_man(to, from, p);
        add_man(side ? to + 8 : to - 8, c);
        return;
    case PROMOTION:
        // The pawn replaces the promoted piece on the destination, so the shared code can carry it
        // home.
        remove_man(to, move_promotion(m) + side);
        add_man(to, p);
        break;
    default:
        break;
    }
    // The mover leaves before the captured man returns to the same square, the reverse of
    // make_move's order.
    move_man(to, from, p);
    if (c != ESQ)
        add_man(to, c);
}

void make_null_move(int k) {
    castle_rights[k + 1] = castle_rights[k];
    ep_square[k + 1]     = 0;
    fifty[k + 1]         = fifty[k] + 1;
    hash_key ^= castle_ep_key[ep_square[k]] ^ side_key;
    side_to_move ^= 8;
}

void unmake_null_move(int k) {
    side_to_move ^= 8;
    // State k + 1 has no en-passant square after a null move, so repeating the same XOR restores
    // the key.
    hash_key ^= castle_ep_key[ep_square[k]] ^ side_key;
}

// Strictly legal move generation: pin analysis, piece and pawn generators, entry points.
#include "movegen/gen.h"
#include <cstdlib>
#include "core/attacks.h"
#include "core/castling.h"
#include "core/check.h"
#include "core/move.h"

PER_THREAD Bitboard   pinned_men = 0;
PER_THREAD Bitboard   pin_line[64];
PER_THREAD HashKey    pin_key               = 0;
PER_THREAD ScoredMove root_moves[MAX_MOVES] = {};
PER_THREAD int        root_move_count       = 0;

static constexpr Bitboard FILE_A = 0x0101010101010101;
static constexpr Bitboard FILE_H = FILE_A << 7;
static constexpr Bitboard RANK_2 = Bitboard(0xFF) << 8;
static constexpr Bitboard RANK_3 = Bitboard(0xFF) << 16;
static constexpr Bitboard RANK_6 = Bitboard(0xFF) << 40;
static constexpr Bitboard RANK_7 = Bitboard(0xFF) << 48;

static inline Bitboard occupied() {
    return piece_sets[WHITE] | piece_sets[BLACK];
}

Bitboard find_pins() {
    if (hash_key == pin_key)
        return pinned_men;
    pin_key           = hash_key;
    pinned_men        = 0;
    const int      us = side_to_move, them = us ^ BLACK;
    const Square   king  = us ? black_king_sq : white_king_sq;
    const Bitboard enemy = piece_sets[them];
    // No enemy slider on any line through the king: nothing can be pinned.
    if (!(queen_rays[king] & (piece_sets[DIAGONAL_SLIDERS] | piece_sets[STRAIGHT_SLIDERS]) & enemy))
        return 0;
    Bitboard candidates = (rank_attacks(king) | file_attacks(king) | diag_a1h8_attacks(king) |
                           diag_h1a8_attacks(king)) &
                          piece_sets[us];
    for (; candidates; candidates &= candidates - 1) {
        const Square s = lowest_square(candidates);
        Bitboard     pinner;
        switch (std::abs(direction[king][s])) {
        case 1:
            pinner = rank_attacks(s) & piece_sets[STRAIGHT_SLIDERS];
            break;
        case 8:
            pinner = file_attacks(s) & piece_sets[STRAIGHT_SLIDERS];
            break;
        case 9:
            pinner = diag_a1h8_attacks(s) & piece_sets[DIAGONAL_SLIDERS];
            break;
        default:
            pinner = diag_h1a8_attacks(s) & piece_sets[DIAGONAL_SLIDERS];
            break;
        }
        pinner &= enemy;
        if (pinner) {
            pinned_men |= bit(s);
            pin_line[s] = between[king][lowest_square(pinner)] | pinner;
        }
    }
    return pinned_men;
}

// One NORMAL move from `from` to each square of `targets`, lowest destination first.
static inline ScoredMove* append_moves(ScoredMove* out, Square from, Bitboard targets, int moving) {
    const Move base = Move(from) | Move(moving) << MOVING_SHIFT;
    for (; targets; targets &= targets - 1) {
        const Square to = lowest_square(targets);
        (out++)->move   = base | Move(to) << TO_SHIFT | Move(board[to]) << CAPTURED_SHIFT;
    }
    return out;
}

ScoredMove* gen_piece_moves(ScoredMove* out, Bitboard target, Bitboard& pinned, Bitboard men) {
    // clang-format off
    VAROX_CHECK((men & (w_pawn | b_pawn))==0);
    // clang-format on
    Bitboard pinned_here = pinned & men;
    pinned &= ~men;
    men &= ~pinned_here;

    // Pinned men first; they move only along their pin line, and a knight never.
    for (; pinned_here; pinned_here &= pinned_here - 1) {
        const Square s = lowest_square(pinned_here);
        const int    c = board[s];
        if ((c & TYPE) == KNIGHT)
            continue;
        // clang-format off
        if ((c & TYPE) == KING) VAROX_CHECK(0);
        // clang-format on
        Bitboard reach = 0;
        if ((c & 5) == 5)
            reach |= bishop_attacks(s);
        if ((c & 6) == 6)
            reach |= rook_attacks(s);
        out = append_moves(out, s, reach & pin_line[s] & target, c);
    }

    for (; men; men &= men - 1) {
        const Square s = lowest_square(men);
        const int    c = board[s];
        Bitboard     reach;
        if (c & 4) {
            reach = 0;
            if ((c & 5) == 5)
                reach |= bishop_attacks(s);
            if ((c & 6) == 6)
                reach |= rook_attacks(s);
            reach &= target;
        } else if ((c & TYPE) == KNIGHT) {
            reach = knight_attacks[s] & target;
        } else {
            // The king: outside check its own body hides no square from the enemy.
            reach           = 0;
            const int enemy = (c & BLACK) ^ BLACK;
            for (Bitboard t = king_attacks[s] & target; t; t &= t - 1)
                if (!is_attacked(lowest_square(t), enemy))
                    reach |= bit(lowest_square(t));
        }
        out = append_moves(out, s, reach, c);
    }
    return out;
}

// Drops the move from `from` to `to` when `from` is pinned off that line.
static inline bool pin_allows(Bitboard pinned, Square from, Square to) {
    return !(pinned & bit(from)) || (pin_line[from] & bit(to));
}

// Pawn moves of one shifted set: each destination t comes from t - offset.
static inline ScoredMove* append_pawn_moves(ScoredMove* out, Bitboard targets, int offset,
                                            Bitboard pinned, int pawn, int kind) {
    const Move base = Move(pawn) << MOVING_SHIFT | Move(kind) << KIND_SHIFT;
    if (!pinned) {
        for (; targets; targets &= targets - 1) {
            const Square to = lowest_square(targets);
            (out++)->move =
                base | Move(to - offset) | Move(to) << TO_SHIFT | Move(board[to]) << CAPTURED_SHIFT;
        }
        return out;
    }
    for (; targets; targets &= targets - 1) {
        const Square to = lowest_square(targets);
        if (pin_allows(pinned, to - offset, to))
            (out++)->move =
                base | Move(to - offset) | Move(to) << TO_SHIFT | Move(board[to]) << CAPTURED_SHIFT;
    }
    return out;
}

ScoredMove* gen_white_pawn_pushes(ScoredMove* out, Bitboard target, Bitboard pinned) {
    const Bitboard empty  = ~occupied();
    const Bitboard single = ((w_pawn & ~RANK_7) << 8) & empty;
    const Bitboard dbl    = ((single & RANK_3) << 8) & empty & target;
    out                   = append_pawn_moves(out, single & target, 8, pinned, PAWN, NORMAL);
    return append_pawn_moves(out, dbl, 16, pinned, PAWN, DOUBLE_PUSH);
}

ScoredMove* gen_black_pawn_pushes(ScoredMove* out, Bitboard target, Bitboard pinned) {
    const Bitboard empty  = ~occupied();
    const Bitboard single = ((b_pawn & ~RANK_2) >> 8) & empty;
    const Bitboard dbl    = ((single & RANK_6) >> 8) & empty & target;
    out = append_pawn_moves(out, single & target, -8, pinned, BLACK | PAWN, NORMAL);
    return append_pawn_moves(out, dbl, -16, pinned, BLACK | PAWN, DOUBLE_PUSH);
}

ScoredMove* gen_white_pawn_captures(ScoredMove* out, Bitboard target, Bitboard pinned) {
    const Bitboard prey  = target & piece_sets[BLACK];
    const Bitboard pawns = w_pawn & ~RANK_7;
    out = append_pawn_moves(out, ((pawns & ~FILE_A) << 7) & prey, 7, pinned, PAWN, NORMAL);
    return append_pawn_moves(out, ((pawns & ~FILE_H) << 9) & prey, 9, pinned, PAWN, NORMAL);
}

ScoredMove* gen_black_pawn_captures(ScoredMove* out, Bitboard target, Bitboard pinned) {
    const Bitboard prey  = target & piece_sets[WHITE];
    const Bitboard pawns = b_pawn & ~RANK_2;
    out = append_pawn_moves(out, ((pawns & ~FILE_A) >> 9) & prey, -9, pinned, BLACK | PAWN, NORMAL);
    return append_pawn_moves(out, ((pawns & ~FILE_H) >> 7) & prey, -7, pinned, BLACK | PAWN,
                             NORMAL);
}

// Promotions onto each square of `targets`, each from t - offset: queen, then the others.
static inline ScoredMove* append_promotions(ScoredMove* out, Bitboard targets, int offset,
                                            Bitboard pinned, int pawn, int flags) {
    const Move base = Move(pawn) << MOVING_SHIFT | Move(PROMOTION) << KIND_SHIFT;
    for (; targets; targets &= targets - 1) {
        const Square to = lowest_square(targets);
        if (!pin_allows(pinned, to - offset, to))
            continue;
        const Move m =
            base | Move(to - offset) | Move(to) << TO_SHIFT | Move(board[to]) << CAPTURED_SHIFT;
        if (flags & PROMO_QUEEN)
            (out++)->move = m | Move(QUEEN) << PROMOTION_SHIFT;
        if (flags & PROMO_UNDER) {
            (out++)->move = m | Move(KNIGHT) << PROMOTION_SHIFT;
            (out++)->move = m | Move(BISHOP) << PROMOTION_SHIFT;
            (out++)->move = m | Move(ROOK) << PROMOTION_SHIFT;
        }
    }
    return out;
}

ScoredMove* gen_promotions(ScoredMove* out, Bitboard target, Bitboard pinned, int flags) {
    const Bitboard empty = ~occupied();
    if (side_to_move == WHITE) {
        const Bitboard pawns = w_pawn & RANK_7;
        if (!pawns)
            return out;
        const Bitboard prey = piece_sets[BLACK] & target;
        out = append_promotions(out, ((pawns & ~FILE_A) << 7) & prey, 7, pinned, PAWN, flags);
        out = append_promotions(out, (pawns << 8) & empty & target, 8, pinned, PAWN, flags);
        return append_promotions(out, ((pawns & ~FILE_H) << 9) & prey, 9, pinned, PAWN, flags);
    }
    const Bitboard pawns = b_pawn & RANK_2;
    if (!pawns)
        return out;
    const Bitboard prey = piece_sets[WHITE] & target;
    const int      pawn = BLACK | PAWN;
    out = append_promotions(out, ((pawns & ~FILE_A) >> 9) & prey, -9, pinned, pawn, flags);
    out = append_promotions(out, (pawns >> 8) & empty & target, -8, pinned, pawn, flags);
    return append_promotions(out, ((pawns & ~FILE_H) >> 7) & prey, -7, pinned, pawn, flags);
}

ScoredMove* gen_en_passant(Square e, ScoredMove* out, Bitboard pinned) {
    const int    us = side_to_move, them = us ^ BLACK;
    const Square c      = us ? e + 8 : e - 8; // the pawn that has just advanced two squares
    const Square king   = us ? black_king_sq : white_king_sq;
    const int    pawn   = us | PAWN;
    Bitboard candidates = (us ? white_pawn_attacks[e] : black_pawn_attacks[e]) & piece_sets[pawn];
    const Bitboard rank_sliders = (c >> 3) == (king >> 3) ? piece_sets[STRAIGHT_SLIDERS] &
                                                                piece_sets[them] & rank_mask[c >> 3]
                                                          : 0;
    for (; candidates; candidates &= candidates - 1) {
        const Square s       = lowest_square(candidates);
        Bitboard     allowed = bit(e);
        if (pinned & bit(s))
            allowed &= pin_line[s];
        // Both pawns leave the rank at once: the pin analysis cannot see a king that only
        // they shield from a rook or queen on it.
        if (rank_sliders && allowed) {
            const Bitboard occ = occupied();
            if (!(between[s][king] & occ) && (rank_attacks(c) & rank_sliders))
                allowed = 0;
            if (!(between[c][king] & occ) && (rank_attacks(s) & rank_sliders))
                allowed = 0;
        }
        if (allowed)
            (out++)->move = encode_move(s, e, 0, them | PAWN, pawn, EN_PASSANT);
    }
    return out;
}

ScoredMove* gen_captures(ScoredMove* out, int ply) {
    Bitboard  pinned = find_pins();
    const int us = side_to_move, them = us ^ BLACK;
    out = gen_piece_moves(out, piece_sets[them], pinned, piece_sets[us] & ~piece_sets[us | PAWN]);
    out = us ? gen_black_pawn_captures(out, ~Bitboard(0), pinned)
             : gen_white_pawn_captures(out, ~Bitboard(0), pinned);
    if (ep_square[ply])
        out = gen_en_passant(ep_square[ply], out, pinned);
    return gen_promotions(out, ~Bitboard(0), pinned, PROMO_QUEEN);
}

// Appends the castling move of right r when the side to move may play it: the squares between
// king, rook and their destinations empty, and no square the king crosses attacked by `them`
// (the king is not in check here, and king and rook stand on their squares while the right
// exists). In Chess960 the rook may also shield the king's rank from an enemy rook or queen
// behind it, which would check the king once the rook has gone.
static inline ScoredMove* castle_if_legal(ScoredMove* out, const CastlingRight& r, int them,
                                          Bitboard occ) {
    if (occ & r.empty)
        return out;
    for (Bitboard crossed = r.crossed; crossed; crossed &= crossed - 1)
        if (is_attacked(lowest_square(crossed), them))
            return out;
    if (castling.chess960 &&
        (rank_attacks(r.rook_from) & piece_sets[them] & piece_sets[STRAIGHT_SLIDERS]))
        return out;
    (out++)->move = r.move;
    return out;
}

ScoredMove* gen_quiet(int ply, ScoredMove* out) {
    Bitboard       pinned = find_pins();
    const int      us     = side_to_move;
    const Bitboard occ    = occupied();
    const int      rights = castle_rights[ply];
    // Castling first, short before long.
    if (us == WHITE) {
        if (rights & WHITE_SHORT)
            out = castle_if_legal(out, castling.right[0], BLACK, occ);
        if (rights & WHITE_LONG)
            out = castle_if_legal(out, castling.right[1], BLACK, occ);
    } else {
        if (rights & BLACK_SHORT)
            out = castle_if_legal(out, castling.right[2], WHITE, occ);
        if (rights & BLACK_LONG)
            out = castle_if_legal(out, castling.right[3], WHITE, occ);
    }
    out = gen_piece_moves(out, ~occ, pinned, piece_sets[us] & ~piece_sets[us | PAWN]);
    out = us ? gen_black_pawn_pushes(out, ~Bitboard(0), pinned)
             : gen_white_pawn_pushes(out, ~Bitboard(0), pinned);
    return gen_promotions(out, ~Bitboard(0), pinned, PROMO_UNDER);
}

// The king's neighbour in direction d from it, if any.
static inline Bitboard step_from_king(Square king, int d) {
    Bitboard step = 0;
    for (Bitboard t = king_attacks[king]; t; t &= t - 1)
        if (direction[king][lowest_square(t)] == d)
            step |= bit(lowest_square(t));
    return step;
}

ScoredMove* gen_evasions(ScoredMove* out, int ply) {
    const int      us = side_to_move, them = us ^ BLACK;
    const Square   king     = us ? black_king_sq : white_king_sq;
    const Bitboard checkers = attackers_to(king) & piece_sets[them];
    const int      count    = count_men(checkers);
    const Square   c1       = lowest_square(checkers);

    // Squares where a man other than the king resolves a single check.
    Bitboard target = 0;
    if (count == 1)
        target = (direction[c1][king] ? between[king][c1] : 0) | bit(c1);

    // The square behind the king on each checking slider's line: is_attacked cannot see it
    // while the king's own body still blocks the line. A pawn's check reaches no further.
    // Every checker is looked at, so that even a set-up position with three checkers
    // yields only legal king moves.
    Bitboard behind = 0;
    for (Bitboard ch = checkers; ch; ch &= ch - 1) {
        const Square c = lowest_square(ch);
        const int    d = direction[c][king];
        if (d && (board[c] & TYPE) != PAWN)
            behind |= step_from_king(king, d);
    }

    const int king_code = us | KING;
    for (Bitboard t = king_attacks[king] & ~piece_sets[us] & ~behind; t; t &= t - 1) {
        const Square to = lowest_square(t);
        if (!is_attacked(to, them))
            (out++)->move = encode_move(king, to, 0, board[to], king_code, NORMAL);
    }
    if (count > 1)
        return out;

    Bitboard pinned = find_pins();
    out =
        gen_piece_moves(out, target, pinned, piece_sets[us] & ~piece_sets[us | PAWN] & ~bit(king));
    if (us) {
        out = gen_black_pawn_pushes(out, target, pinned);
        out = gen_black_pawn_captures(out, target, pinned);
    } else {
        out = gen_white_pawn_pushes(out, target, pinned);
        out = gen_white_pawn_captures(out, target, pinned);
    }
    const Square e = ep_square[ply];
    if (e) {
        const Bitboard pusher_attacks = us ? white_pawn_attacks[e + 8] : black_pawn_attacks[e - 8];
        if ((target & bit(e)) || (pusher_attacks & bit(king)))
            out = gen_en_passant(e, out, pinned);
    }
    return gen_promotions(out, target, pinned, PROMO_QUEEN | PROMO_UNDER);
}

ScoredMove* gen_legal(ScoredMove* out, int ply) {
    return in_check() ? gen_evasions(out, ply) : gen_quiet(ply, gen_captures(out, ply));
}

void gen_root_moves() {
    root_move_count = int(gen_legal(root_moves, 0) - root_moves);
}

Move find_root_move(Move fields) {
    for (int i = 0; i < root_move_count; ++i)
        if (move_text_fields(root_moves[i].move) == fields)
            return root_moves[i].move;
    return 0;
}

// The Position globals, the key tables and the rebuild of the derived fields.
#include "core/position.h"
#include <cstdlib>
#include <cstring>
#include "core/move.h"
#include "editions/edition.h"

PER_THREAD int      board[64];
PER_THREAD Bitboard piece_sets[16];
PER_THREAD Bitboard occ_r90;
PER_THREAD Bitboard occ_h1a8;
PER_THREAD Bitboard occ_a1h8;
PER_THREAD int      piece_count[16];
PER_THREAD int      white_king_sq;
PER_THREAD int      black_king_sq;
PER_THREAD int      side_to_move;
PER_THREAD HashKey  hash_key;

const HashKey (*zobrist)[64] = compiled_keys;
HashKey castle_ep_key[48];
HashKey side_key;

// Editions without compiled-in keys draw theirs here at start-up.
static HashKey drawn_keys[16][64];

void fill_random_keys(HashKey (*keys)[64]) {
    for (int c = 0; c < 16; ++c)
        for (int s = 0; s < 64; ++s) {
            HashKey key = 0;
            for (int draw = 0; draw < 5; ++draw)
                key = (key << 15) ^ HashKey(std::rand());
            keys[c][s] = key;
        }
}

void init_keys() {
    if (edition.random_keys) {
        fill_random_keys(drawn_keys);
        zobrist = drawn_keys;
    } else {
        zobrist = compiled_keys;
    }
    castle_ep_key[0] = 0;
    for (int i = 1; i < 48; ++i)
        castle_ep_key[i] = zobrist[ESQ][i];
    side_key = zobrist[ESQ][48];
}

void rebuild_position() {
    std::memset(piece_sets, 0, sizeof piece_sets);
    std::memset(piece_count, 0, sizeof piece_count);
    occ_r90 = occ_h1a8 = occ_a1h8 = 0;
    hash_key                      = 0;
    for (Square s = 0; s < 64; ++s) {
        const int c = board[s];
        if (c == ESQ)
            continue;
        board[s] = ESQ;
        add_man(s, c);
        if (c == KING)
            white_king_sq = s;
        if (c == (BLACK | KING))
            black_king_sq = s;
    }
    hash_key ^= castle_ep_key[ep_square[0]] ^ castle_ep_key[castle_rights[0]];
    // add_man counted the two kings as non-pawn men.
    piece_count[WHITE_PIECES] -= 1;
    piece_count[BLACK_PIECES] -= 1;
    if (side_to_move == BLACK)
        hash_key ^= side_key;
}

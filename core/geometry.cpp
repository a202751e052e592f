// The generated attack tables; alloc_tables also has the key tables made (init_keys).
#include "core/geometry.h"

// Builds, once at start-up, the attack tables that the slider lookups index by square and seven
// bits of line occupancy, with the step and between tables for pairs of squares. init_tables has
// line_walk work out each line in its own 0-7 coordinates, then turns the line's bits into board
// squares: a shift for ranks, inverse maps of the rotated masks for files and diagonals. It reads
// only the constant masks, so it does not depend on alloc_tables.
int      direction[64][64];
Bitboard between[64][64];
Bitboard rank_attack_table[64][128];
Bitboard file_attack_table[64][128];
Bitboard h1a8_attack_table[64][128];
Bitboard a1h8_attack_table[64][128];

void alloc_tables() {
    init_keys();
}

void free_tables() {}

// The squares a slider at position p of an eight-square line reaches when the line's
// occupancy is `occupied`: each way up to and including the first occupied square.
static int line_walk(int p, int occupied) {
    // With p = 2 and only bit 4 occupied the result is bits 0, 1, 3 and 4, that is 27; p's own bit
    // is never read.
    int set = 0;
    for (int k = p - 1; k >= 0; --k) {
        set |= 1 << k;
        if (occupied >> k & 1)
            break;
    }
    for (int k = p + 1; k < 8; ++k) {
        set |= 1 << k;
        if (occupied >> k & 1)
            break;
    }
    return set;
}

void init_tables() {
    for (Square a = 0; a < 64; ++a)
        for (Square b = 0; b < 64; ++b) {
            direction[a][b] = 0;
            between[a][b]   = ~Bitboard(0);
            if (!(queen_rays[a] & bit(b)))
                continue;
            const int dr    = ((b >> 3) > (a >> 3)) - ((b >> 3) < (a >> 3));
            const int df    = ((b & 7) > (a & 7)) - ((b & 7) < (a & 7));
            const int step  = df + 8 * dr;
            // From a1 (0) to c3 (18) both signs are 1, so the step is 9 and between holds b2
            // alone.
            direction[a][b] = step;
            between[a][b]   = 0;
            for (Square s = a + step; s != b; s += step)
                between[a][b] |= bit(s);
        }

    // Rotated bit position -> square, for the three rotated boards.
    Square from_r90[64], from_h1a8[64], from_a1h8[64];
    // Each mask holds a single bit, so its index inverts the rotation.
    for (Square s = 0; s < 64; ++s) {
        from_r90[lowest_square(r90_mask[s])]   = s;
        from_h1a8[lowest_square(h1a8_mask[s])] = s;
        from_a1h8[lowest_square(a1h8_mask[s])] = s;
    }

    for (Square s = 0; s < 64; ++s) {
        const int f = s & 7, r = s >> 3;
        const int d           = f + r;
        const int h1a8_length = d <= 7 ? d + 1 : 15 - d;
        const int h1a8_pos    = d <= 7 ? f : 7 - r;
        const int a1h8_length = 8 - (f > r ? f - r : r - f);
        const int a1h8_pos    = f < r ? f : r;
        // Seven bits are enough: the walk includes the last square whether it is occupied or not.
        for (int i = 0; i < 128; ++i) {
            rank_attack_table[s][i] = Bitboard(line_walk(f, i)) << (8 * r);

            Bitboard set = 0;
            for (int bits = line_walk(7 - r, i); bits; bits &= bits - 1)
                set |= bit(from_r90[8 * f + lowest_square(bits)]);
            file_attack_table[s][i] = set;

            set = 0;
            // Index bits past a short diagonal belong to its neighbours, and the lookup does not
            // mask them out. Cutting the walk to the length keeps them from adding squares.
            for (int bits = line_walk(h1a8_pos, i) & ((1 << h1a8_length) - 1); bits;
                 bits &= bits - 1)
                set |= bit(from_h1a8[h1a8_shift[s] + lowest_square(bits)]);
            h1a8_attack_table[s][i] = set;

            set = 0;
            for (int bits = line_walk(a1h8_pos, i) & ((1 << a1h8_length) - 1); bits;
                 bits &= bits - 1)
                set |= bit(from_a1h8[a1h8_shift[s] + lowest_square(bits)]);
            a1h8_attack_table[s][i] = set;
        }
    }
}

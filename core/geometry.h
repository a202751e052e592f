// Constant per-square masks, the generated line-attack tables and the slider lookups. The
// generated tables are written only by init_tables, once at start-up.
#pragma once
#include <array>
#include <cstdint>
#include "core/position.h"

namespace geometry_detail {
inline constexpr int diagonal_start[15] = {0, 1, 3, 6, 10, 15, 21, 28, 36, 43, 49, 54, 58, 61, 63};
constexpr int        min_int(int a, int b) {
           return a < b ? a : b;
}
constexpr Bitboard jumps(Square sq, const int (*steps)[2], int count) {
    Bitboard set = 0;
    for (int i = 0; i < count; ++i) {
        const int f = (sq & 7) + steps[i][0], r = (sq >> 3) + steps[i][1];
        if (f >= 0 && f < 8 && r >= 0 && r < 8)
            set |= bit(8 * r + f);
    }
    return set;
}
constexpr int knight_steps[8][2]     = {{1, 2},   {2, 1},   {2, -1}, {1, -2},
                                        {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
constexpr int king_steps[8][2]       = {{1, 0},  {1, 1},   {0, 1},  {-1, 1},
                                        {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
constexpr int white_pawn_steps[2][2] = {{-1, 1}, {1, 1}};
constexpr int black_pawn_steps[2][2] = {{-1, -1}, {1, -1}};

template <typename F> constexpr auto square_table(F f) {
    std::array<decltype(f(0)), 64> table{};
    for (Square sq = 0; sq < 64; ++sq)
        table[sq] = f(sq);
    return table;
}
} // namespace geometry_detail

// [square] -> its bit on the normal board and on the three rotated boards.
inline constexpr auto square_mask = geometry_detail::square_table([](Square s) { return bit(s); });
inline constexpr auto clear_mask  = geometry_detail::square_table([](Square s) { return ~bit(s); });
inline constexpr auto r90_mask =
    geometry_detail::square_table([](Square s) { return bit(8 * (s & 7) + (7 - (s >> 3))); });
inline constexpr auto h1a8_mask = geometry_detail::square_table([](Square s) {
    const int f = s & 7, r = s >> 3, d = f + r;
    return bit(geometry_detail::diagonal_start[d] + (d <= 7 ? f : 7 - r));
});
inline constexpr auto a1h8_mask = geometry_detail::square_table([](Square s) {
    const int f = s & 7, r = s >> 3, e = 7 - f + r;
    return bit(geometry_detail::diagonal_start[e] + geometry_detail::min_int(f, r));
});
// [square] -> first bit of its diagonal on occ_h1a8 / occ_a1h8.
inline constexpr auto h1a8_shift = geometry_detail::square_table(
    [](Square s) { return std::uint8_t(geometry_detail::diagonal_start[(s & 7) + (s >> 3)]); });
inline constexpr auto a1h8_shift = geometry_detail::square_table(
    [](Square s) { return std::uint8_t(geometry_detail::diagonal_start[7 - (s & 7) + (s >> 3)]); });

inline constexpr auto rank_mask = [] {
    std::array<Bitboard, 8> t{};
    for (int r = 0; r < 8; ++r)
        t[r] = Bitboard(0xFF) << (8 * r);
    return t;
}();
inline constexpr auto file_mask = [] {
    std::array<Bitboard, 8> t{};
    for (int f = 0; f < 8; ++f)
        t[f] = Bitboard(0x0101010101010101) << f;
    return t;
}();

inline constexpr auto knight_attacks = geometry_detail::square_table(
    [](Square s) { return geometry_detail::jumps(s, geometry_detail::knight_steps, 8); });
inline constexpr auto king_attacks = geometry_detail::square_table(
    [](Square s) { return geometry_detail::jumps(s, geometry_detail::king_steps, 8); });
inline constexpr auto white_pawn_attacks = geometry_detail::square_table(
    [](Square s) { return geometry_detail::jumps(s, geometry_detail::white_pawn_steps, 2); });
inline constexpr auto black_pawn_attacks = geometry_detail::square_table(
    [](Square s) { return geometry_detail::jumps(s, geometry_detail::black_pawn_steps, 2); });
// [square] -> every square sharing a rank, file or diagonal with it, itself excluded.
inline constexpr auto queen_rays = geometry_detail::square_table([](Square s) {
    Bitboard set = 0;
    for (Square t = 0; t < 64; ++t) {
        const int df = (t & 7) - (s & 7), dr = (t >> 3) - (s >> 3);
        if (t != s && (df == 0 || dr == 0 || df == dr || df == -dr))
            set |= bit(t);
    }
    return set;
});

static_assert(knight_attacks[0] == 0x20400); // a1: b3 and c2
static_assert(h1a8_mask[A8] == bit(28) && h1a8_mask[H1] == bit(35) && h1a8_mask[H8] == bit(63));
static_assert(a1h8_mask[H1] == bit(0) && a1h8_mask[A1] == bit(28) && a1h8_mask[A8] == bit(63));
static_assert(r90_mask[A8] == bit(0) && r90_mask[A1] == bit(7) && r90_mask[H1] == bit(63));

// Filled by init_tables(); read-only afterwards.
extern int      direction[64][64]; // [from][to] -> step along their common line, 0 if none
extern Bitboard between[64][64];   // [a][b] -> squares strictly between; all squares if no line
extern Bitboard rank_attack_table[64][128]; // [square][7-bit line occupancy] -> attacked squares
extern Bitboard file_attack_table[64][128];
extern Bitboard h1a8_attack_table[64][128];
extern Bitboard a1h8_attack_table[64][128];

// Makes the key tables of this program available (init_keys); the attack tables are static
// storage and need no allocation.
void alloc_tables();
void init_tables();
// Gives back what alloc_tables obtained.
void free_tables();

// Slider lookups on the current occupancy: every square up to and including the first man.
inline Bitboard rank_attacks(Square s) {
    return rank_attack_table[s][((piece_sets[WHITE] | piece_sets[BLACK]) >> (s & 56)) & 127];
}
inline Bitboard file_attacks(Square s) {
    return file_attack_table[s][(occ_r90 >> ((s & 7) << 3)) & 127];
}
inline Bitboard diag_h1a8_attacks(Square s) {
    return h1a8_attack_table[s][(occ_h1a8 >> h1a8_shift[s]) & 127];
}
inline Bitboard diag_a1h8_attacks(Square s) {
    return a1h8_attack_table[s][(occ_a1h8 >> a1h8_shift[s]) & 127];
}
inline Bitboard rook_attacks(Square s) {
    return rank_attacks(s) | file_attacks(s);
}
inline Bitboard bishop_attacks(Square s) {
    return diag_h1a8_attacks(s) | diag_a1h8_attacks(s);
}

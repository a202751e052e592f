// varox 2's evaluation weights: the packed score, the list of every term the evaluation adds
// up, and the numbers the evaluation uses but the tuner does not fit. The fitted weights are
// data in eval_weights.cpp, which varox-tune writes; the evaluation (searcher2/eval.cpp) reads
// them by name and nothing writes them.
#pragma once
#include <cstdint>

namespace varox2 {

// A middle-game and an end-game value packed into one int: the end game in the high half, the
// middle game in the low half (signed, borrowing from the high half), so that scores add,
// subtract and multiply by small counts as plain ints. Each half stays within +-32767.
using Score = int;

constexpr Score S(int mg, int eg) {
    return int(unsigned(eg) << 16) + mg;
}
constexpr int mg_value(Score s) {
    return std::int16_t(std::uint16_t(unsigned(s)));
}
constexpr int eg_value(Score s) {
    return std::int16_t(std::uint16_t((unsigned(s) + 0x8000u) >> 16));
}
static_assert(mg_value(S(-5, 7)) == -5 && eg_value(S(-5, 7)) == 7);
static_assert(mg_value(S(3, -9) + S(-4, 2)) == -1 && eg_value(S(3, -9) + S(-4, 2)) == -7);
static_assert(eg_value(S(-20, -30) * 3) == -90 && mg_value(-S(12, -1)) == -12);

// The game phase: 24 with every piece on the board (knights and bishops 1, rooks 2, queens 4),
// 0 with pawns and kings only. The middle-game value counts phase / 24 of the score.
inline constexpr int PHASE_KNIGHT = 1;
inline constexpr int PHASE_BISHOP = 1;
inline constexpr int PHASE_ROOK   = 2;
inline constexpr int PHASE_QUEEN  = 4;
inline constexpr int PHASE_MAX    = 24;

// The end-game value is scaled by SCALE / SCALE_NORMAL in drawish endings.
inline constexpr int SCALE_NORMAL = 64;
// Opposite-coloured bishops as the only pieces, and with other pieces beside them.
inline constexpr int SCALE_BISHOPS_ALONE = 24;
inline constexpr int SCALE_BISHOPS_MORE  = 48;
// The side ahead has no pawn, and a minor piece at most or two knights against a bare king:
// it cannot force mate.
inline constexpr int SCALE_CANNOT_MATE = 0;
// The side ahead has no pawn and at most a minor piece's worth more than the other side (a
// rook against a minor piece, a rook and a minor piece against a rook).
inline constexpr int SCALE_NO_PAWNS_MINOR_MORE = 16;

// A bishop and pawns on one rook's file whose promotion square the bishop does not cover,
// with the other king at that corner.
inline constexpr int SCALE_WRONG_BISHOP = 0;

// King danger: the units that index king_danger, counted by fixed rules (the tuner fits the
// table, not the counts). An attacker is a piece whose attacks reach the enemy king's zone.
inline constexpr int DANGER_KNIGHT_ATTACKER = 2;
inline constexpr int DANGER_BISHOP_ATTACKER = 2;
inline constexpr int DANGER_ROOK_ATTACKER   = 3;
inline constexpr int DANGER_QUEEN_ATTACKER  = 5;
// Then one unit for each attack on a zone square (an attacker hitting three squares: three)
// and one for each zone square the attackers hit that no pawn or minor or rook defends.
// Safe checks: a square the piece reaches from which it would check, unattacked by the king's
// side.
inline constexpr int DANGER_KNIGHT_CHECK = 3;
inline constexpr int DANGER_BISHOP_CHECK = 2;
inline constexpr int DANGER_ROOK_CHECK   = 4;
inline constexpr int DANGER_QUEEN_CHECK  = 3;
// Units taken off when the attacking side has no queen.
inline constexpr int DANGER_NO_QUEEN = 6;
// king_danger's entries; more units count as the last.
inline constexpr int DANGER_UNITS = 40;

// Every term of the evaluation, in the order of eval_weights.cpp: SCALAR(name) is one weight,
// TABLE(name, entries) a table of them, indexed as follows.
// - piece_value: [pawn, knight, bishop, rook, queen]; the *_square tables: [square from White's
//   side, a1 = 0], mirrored for Black.
// - The *_mobility tables: [squares the piece reaches that no enemy pawn attacks and no own
//   pawn or king holds].
// - king_danger: [units of the enemy's attack on the king's zone, by the DANGER_* rules above].
//   pawn_shield: [distance of the file to the board's edge * 8 + relative rank of the own pawn
//   nearest the king on that file, 0 for none], for the king's file and its two neighbours;
//   pawn_storm: the same for the nearest enemy pawn in front of the king; blocked_storm: [its
//   relative rank] when an own pawn stands right in front of it.
// - supported_pawn, phalanx_pawn and the passed_* tables: [relative rank]; passed_own_king and
//   passed_enemy_king count the king's distance to the square in front of the pawn.
// - pawn_threat: [the attacked piece: knight, bishop, rook, queen]; minor_threat and
//   rook_threat: [the attacked man: pawn, knight, bishop, rook, queen].
#define VAROX2_EVAL_TERMS(SCALAR, TABLE)                                                           \
    TABLE(piece_value, 5)                                                                          \
    TABLE(pawn_square, 64)                                                                         \
    TABLE(knight_square, 64)                                                                       \
    TABLE(bishop_square, 64)                                                                       \
    TABLE(rook_square, 64)                                                                         \
    TABLE(queen_square, 64)                                                                        \
    TABLE(king_square, 64)                                                                         \
    TABLE(knight_mobility, 9)                                                                      \
    TABLE(bishop_mobility, 14)                                                                     \
    TABLE(rook_mobility, 15)                                                                       \
    TABLE(queen_mobility, 28)                                                                      \
    TABLE(king_danger, DANGER_UNITS)                                                               \
    TABLE(pawn_shield, 32)                                                                         \
    TABLE(pawn_storm, 32)                                                                          \
    TABLE(blocked_storm, 8)                                                                        \
    SCALAR(king_semi_open_file)                                                                    \
    SCALAR(king_open_file)                                                                         \
    SCALAR(doubled_pawn)                                                                           \
    SCALAR(isolated_pawn)                                                                          \
    SCALAR(backward_pawn)                                                                          \
    TABLE(supported_pawn, 8)                                                                       \
    TABLE(phalanx_pawn, 8)                                                                         \
    TABLE(passed_pawn, 8)                                                                          \
    TABLE(passed_blocked, 8)                                                                       \
    TABLE(passed_free_path, 8)                                                                     \
    TABLE(passed_own_king, 8)                                                                      \
    TABLE(passed_enemy_king, 8)                                                                    \
    SCALAR(passed_unstoppable)                                                                     \
    SCALAR(bishop_pair)                                                                            \
    SCALAR(rook_open_file)                                                                         \
    SCALAR(rook_semi_open_file)                                                                    \
    SCALAR(rook_on_seventh)                                                                        \
    SCALAR(queen_open_file)                                                                        \
    SCALAR(queen_semi_open_file)                                                                   \
    SCALAR(queen_on_seventh)                                                                       \
    SCALAR(knight_outpost)                                                                         \
    SCALAR(bishop_outpost)                                                                         \
    TABLE(pawn_threat, 4)                                                                          \
    TABLE(minor_threat, 5)                                                                         \
    TABLE(rook_threat, 5)                                                                          \
    SCALAR(hanging_piece)                                                                          \
    SCALAR(tempo)

// One field per term: the weights (T = Score), or a position's counts of each (T = int).
template <typename T> struct EvalTerms {
#define VAROX2_SCALAR_FIELD(name) T name;
#define VAROX2_TABLE_FIELD(name, entries) T name[entries];
    VAROX2_EVAL_TERMS(VAROX2_SCALAR_FIELD, VAROX2_TABLE_FIELD)
#undef VAROX2_SCALAR_FIELD
#undef VAROX2_TABLE_FIELD
};

using EvalWeights = EvalTerms<Score>;

// The weights in use (eval_weights.cpp).
extern const EvalWeights eval_weights;

} // namespace varox2

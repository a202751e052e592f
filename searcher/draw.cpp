// Draw tests: repetition, fifty-move rule, insufficient material.
#include "searcher/draw.h"
#include "core/attacks.h"
#include "core/history.h"
#include "core/move.h"
#include "core/position.h"
#include "movegen/gen.h"

HashKey ply_key[MAX_PLY];

bool is_repetition(int ply, bool one_enough) {
    const int f = fifty[ply];
    // Only positions with the same side to move, and none from before the counter's last
    // reset, can equal this one.
    bool seen = false;
    for (int d = 4; d <= f; d += 2) {
        const int q  = ply - d;
        const int at = history_count + q;
        if (at < 0)
            return false; // the game's record is exhausted
        const HashKey key = q >= 0 ? ply_key[q] : game_history[at].key;
        if (key != hash_key)
            continue;
        if (one_enough || seen)
            return true;
        seen = true;
    }
    return false;
}

int mating_material() {
    int result = 0;
    for (int colour = WHITE, flag = 1; flag <= 2; colour += BLACK, flag <<= 1) {
        const int* count    = piece_count + colour;
        const bool can_mate = count[PAWN] || count[ROOK] || count[QUEEN] || count[BISHOP] >= 2 ||
                              (count[BISHOP] == 1 && count[KNIGHT] >= 1);
        if (can_mate)
            result |= flag;
    }
    return result;
}

bool mate_is_impossible() {
    // Squares of the colour of a1.
    constexpr Bitboard DARK_SQUARES = 0xAA55AA55AA55AA55ull;
    // A lone knight or bishop between the two sides cannot cover a king's flight squares, nor
    // can bishops that all run on one colour; but two knights, a knight and a bishop, or
    // bishops of both colours can mate a king that helps them, by blocking its own flight
    // squares, so such a game goes on.
    const int      knights = piece_count[WHITE | KNIGHT] + piece_count[BLACK | KNIGHT];
    const Bitboard bishops = piece_sets[WHITE | BISHOP] | piece_sets[BLACK | BISHOP];
    if (knights > 0)
        return knights == 1 && bishops == 0;
    return (bishops & DARK_SQUARES) == 0 || (bishops & ~DARK_SQUARES) == 0;
}

bool node_is_draw(int ply) {
    const int f = fifty[ply];
    // From ply 2 on one earlier occurrence is enough; at ply 1 the line has not yet
    // repeated anything of its own, so the game must already hold the position twice.
    if (f >= 4 && is_repetition(ply, ply > 1))
        return true;
    if (f >= 100) {
        if (!in_check())
            return true;
        // Checkmate outranks the fifty-move rule. A list of its own: move_stack belongs to
        // the search that called us.
        ScoredMove evasions[MAX_MOVES];
        return gen_evasions(evasions, ply) != evasions;
    }
    return mating_material() == 0;
}

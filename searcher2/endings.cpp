#include "searcher2/endings.h"
#include <algorithm>
#include <cstdlib>
#include "core/position.h"

namespace varox2 {

namespace {

constexpr Bitboard DARK_SQUARES = 0xAA55AA55AA55AA55; // a1 is dark
// Above any evaluation of a middle game, so that no exchange leaves the ending for another.
constexpr int KBNK_BASE = 1000;
// Per step of the bare king towards a mating corner (its files and ranks to go, 0 to 7).
constexpr int KBNK_CORNER_STEP = 100;
// Per step the strong king comes closer to the bare one (king moves, 7 down to 1).
constexpr int KBNK_KING_STEP = 20;

int king_distance(int a, int b) {
    return std::max(std::abs((a & 7) - (b & 7)), std::abs((a >> 3) - (b >> 3)));
}

// The files and ranks from the bare king's square to the nearer of the two corners of the
// bishop's colour (a1 and h8 for a dark bishop, a8 and h1 for a light one).
int corner_steps(int king, bool bishop_dark) {
    const int file = bishop_dark ? (king & 7) : 7 - (king & 7);
    const int rank = king >> 3;
    return std::min(file + rank, 14 - file - rank);
}

} // namespace

bool known_ending(int& score) {
    if (piece_count[PAWN] + piece_count[BLACK | PAWN] != 0)
        return false;
    for (const int strong : {WHITE, BLACK}) {
        const int weak = strong ^ BLACK;
        if (piece_count[weak | WHITE_PIECES] != 0 || piece_count[strong | WHITE_PIECES] != 2 ||
            piece_count[strong | BISHOP] != 1 || piece_count[strong | KNIGHT] != 1)
            continue;
        const bool bishop_dark = (piece_sets[strong | BISHOP] & DARK_SQUARES) != 0;
        const int  strong_king = strong == WHITE ? white_king_sq : black_king_sq;
        const int  weak_king   = strong == WHITE ? black_king_sq : white_king_sq;
        const int  value       = KBNK_BASE +
                          KBNK_CORNER_STEP * (7 - corner_steps(weak_king, bishop_dark)) +
                          KBNK_KING_STEP * (7 - king_distance(strong_king, weak_king));
        score = side_to_move == strong ? value : -value;
        return true;
    }
    return false;
}

} // namespace varox2

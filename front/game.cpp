// Move text, game moves and take-back, game end, result lines.
#include "front/game.h"
#include <cstring>
#include "core/attacks.h"
#include "core/move.h"
#include "core/position.h"
#include "front/commands.h"
#include "front/main.h"
#include "movegen/gen.h"
#include "searcher/draw.h"

HistoryEntry game_history[201];
int          history_count   = 0;
int          fullmove_number = 1;

namespace {

// When the record would reach 200 moves the oldest 20 are dropped.
constexpr int HISTORY_LIMIT = 200;
constexpr int HISTORY_DROP  = 20;

bool is_space(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}
char to_lower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// Square of a file letter and rank digit, or -1 when either is off the board.
int square_of(char file, char rank) {
    if (file < 'a' || file > 'h' || rank < '1' || rank > '8')
        return -1;
    return (file - 'a') + 8 * (rank - '1');
}

int promotion_type(char letter) {
    switch (letter) {
    case 'n':
        return KNIGHT;
    case 'b':
        return BISHOP;
    case 'r':
        return ROOK;
    case 'q':
        return QUEEN;
    default:
        return 0;
    }
}

// Squares of the colour of a1.
constexpr Bitboard DARK_SQUARES = 0xAA55AA55AA55AA55ull;

// Whether no sequence of legal moves can mate, asked only where mating_material() found
// neither side able to force one. A lone knight or bishop between the two sides cannot
// cover a king's flight squares, nor can bishops that all run on one colour; but two knights,
// a knight and a bishop, or bishops of both colours can mate a king that helps them, by
// blocking its own flight squares, so such a game goes on.
bool mate_is_impossible() {
    const int      knights = piece_count[WHITE | KNIGHT] + piece_count[BLACK | KNIGHT];
    const Bitboard bishops = piece_sets[WHITE | BISHOP] | piece_sets[BLACK | BISHOP];
    if (knights > 0)
        return knights == 1 && bishops == 0;
    return (bishops & DARK_SQUARES) == 0 || (bishops & ~DARK_SQUARES) == 0;
}

int classify_game_position() {
    if (root_move_count == 0) {
        if (!in_check())
            return STALEMATE;
        return side_to_move == BLACK ? BLACK_MATED : WHITE_MATED;
    }
    if (fifty[0] >= 100)
        return FIFTY_MOVE_RULE;
    if (is_repetition(0, false))
        return REPETITION;
    // The search scores every such position as a draw, but the game is only over when the
    // claim is beyond dispute: an interface rules a false claim as a loss.
    if (mating_material() == 0 && mate_is_impossible())
        return NO_MATING_FORCE;
    return 0;
}

} // namespace

Move parse_move_text(const char* text) {
    // Six characters are enough to tell that a word is too long to be a move.
    char word[6];
    int  n = 0;
    for (; n < 6 && text[n] && !is_space(text[n]); ++n)
        word[n] = to_lower(text[n]);
    if (n != 4 && n != 5)
        return 0;
    const int from = square_of(word[0], word[1]), to = square_of(word[2], word[3]);
    if (from < 0 || to < 0)
        return 0;
    Move code = Move(from) | Move(to) << 6;
    if (n == 5) {
        const int promotion = promotion_type(word[4]);
        if (!promotion)
            return 0;
        code |= Move(promotion) << 12;
    }
    for (int i = 0; i < root_move_count; ++i)
        if ((root_moves[i].move & 0xFFFF) == code)
            return root_moves[i].move;
    return 0;
}

const char* move_to_text(Move m) {
    static char       text[6];
    static const char promotion_letter[8] = {0, 0, 0, 'n', 0, 'b', 'r', 'q'};
    const int         from = move_from(m), to = move_to(m);
    text[0] = char('a' + (from & 7));
    text[1] = char('1' + (from >> 3));
    text[2] = char('a' + (to & 7));
    text[3] = char('1' + (to >> 3));
    text[4] = promotion_letter[move_promotion(m)];
    text[5] = 0;
    return text;
}

int play_game_move(Move m) {
    make_move(0, m);
    // Ply 0 must describe the game position again, for the next move and the next search.
    castle_rights[0]     = castle_rights[1];
    ep_square[0]         = ep_square[1];
    fifty[0]             = fifty[1];
    const int n          = history_count;
    game_history[n].move = m;
    game_history[n + 1]  = {hash_key, ep_square[0], fifty[0], castle_rights[0], 0};
    history_count        = n + 1;
    if (history_count == HISTORY_LIMIT) {
        // The dropped moves can no longer be taken back, and repetitions reaching behind
        // them go unseen: the price of a fixed record.
        std::memmove(game_history, game_history + HISTORY_DROP,
                     (HISTORY_LIMIT - HISTORY_DROP + 1) * sizeof(HistoryEntry));
        history_count = HISTORY_LIMIT - HISTORY_DROP;
    }
    if (side_to_move == WHITE)
        ++fullmove_number;

    gen_root_moves();
    return classify_game_position();
}

bool take_back_move() {
    if (history_count == 0)
        return false;
    const HistoryEntry& entry = game_history[--history_count];
    // Entry 1 must hold the state after the move for unmake_move to remove its keys.
    castle_rights[1] = castle_rights[0];
    castle_rights[0] = entry.castle_rights;
    ep_square[1]     = ep_square[0];
    ep_square[0]     = entry.ep_square;
    fifty[1]         = fifty[0];
    fifty[0]         = entry.fifty;
    unmake_move(0, entry.move);
    if (side_to_move == BLACK)
        --fullmove_number;
    gen_root_moves();
    return true;
}

void print_result() {
    static const char* const result_line[9] = {
        nullptr,
        "1-0 {Checkmate}",
        "0-1 {Checkmate}",
        "1-0 {Black resigns}",
        "0-1 {White resigns}",
        "1/2-1/2 {Stalemate}",
        "1/2-1/2 {3 repetitions}",
        "1/2-1/2 {50 move rule}",
        "1/2-1/2 {Insufficient force}",
    };
    if (game_state >= 1 && game_state <= 8)
        print_line("%s", result_line[game_state]);
}

// Move text, game moves and take-back, game end, result lines.
// STUB: the front-end owner replaces this file (move_to_text is final).
#include "front/game.h"
#include "movegen/gen.h"

HistoryEntry game_history[201];
int          history_count   = 0;
int          fullmove_number = 1;

Move parse_move_text(const char*) { return 0; }

const char* move_to_text(Move m) {
    static char text[6];
    static const char promotion_letter[8] = {0, 0, 0, 'n', 0, 'b', 'r', 'q'};
    const int from = move_from(m), to = move_to(m);
    text[0] = char('a' + (from & 7));
    text[1] = char('1' + (from >> 3));
    text[2] = char('a' + (to & 7));
    text[3] = char('1' + (to >> 3));
    text[4] = promotion_letter[move_promotion(m)];
    text[5] = 0;
    return text;
}

int  play_game_move(Move) { return 0; }
bool take_back_move() { return false; }
void print_result() {}

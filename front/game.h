// Move text, the game's moves with take-back and history, game end and result lines.
#pragma once
#include "core/types.h"

struct HistoryEntry {
    HashKey key;
    int     ep_square;
    int     fifty;
    int     castle_rights;
    Move    move; // the move played from this position
};

// Entry i: the game position after i recorded moves; entry history_count is the current one.
extern HistoryEntry game_history[201];
extern int          history_count;
extern int          fullmove_number;

// Game-end codes (values of game_state).
enum : int {
    BLACK_MATED     = 1,
    WHITE_MATED     = 2,
    BLACK_RESIGNS   = 3,
    WHITE_RESIGNS   = 4,
    STALEMATE       = 5,
    REPETITION      = 6,
    FIFTY_MOVE_RULE = 7,
    NO_MATING_FORCE = 8,
};

// The root move named by coordinate text (first word only), or 0.
Move parse_move_text(const char* text);
// The move's coordinate text in a static buffer that the next call overwrites.
const char* move_to_text(Move m);
// Plays a move of root_moves into the game; returns the game-end code or 0.
int play_game_move(Move m);
// Takes the last recorded move back; false when there is none.
bool take_back_move();
void print_result();

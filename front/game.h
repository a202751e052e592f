// The game: its moves with take-back, the move number, who plays what, game end and result
// lines. fullmove_number is written only by the game moves here and the FEN reader
// (front/setup.cpp); engine_side and game_state only by the command handlers
// (front/commands.cpp) and set_position (front/setup.cpp); engine_score by the engine's move
// (front/commands.cpp) and set_position.
#pragma once
#include "core/types.h"

extern int fullmove_number;
extern int engine_side; // WHITE or BLACK: the side the engine plays
extern int game_state;  // 0 in progress, 1..8 game-end code, -1 stopped by "result"
// The score of the engine's last search (what the resignation rule reads); 0 after a setup.
extern int engine_score;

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

// The root move named by coordinate text (first word only), castling as text_fields
// (core/castling.h) names it, or 0.
Move parse_move_text(const char* text);
// Plays a move of root_moves into the game; returns the game-end code or 0.
int play_game_move(Move m);
// Takes the last recorded move back; false when there is none.
bool take_back_move();
void print_result();

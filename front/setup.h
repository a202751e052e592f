// Position setup from FEN with its checks, and the console board diagram. setboard_error is
// written only here.
#pragma once

inline constexpr const char* START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// The reason of the most recent refused setup.
extern char setboard_error[37];

// Sets up the FEN; on refusal sets the start position instead and returns false.
bool set_position(const char* fen);
// set_position for either protocol: with finished_game_ok a position without a legal move
// (mate or stalemate) is set up too, for an interface that asks about a finished game.
bool load_position(const char* fen, bool finished_game_ok);
bool parse_fen(const char* fen);
bool check_material();
// False when the pawn of the double push now shields the king of the side to move from a
// slider along a rank or diagonal: before the push that king stood in check.
bool ep_square_legal();
// Writes the FEN of this thread's position, with the given move number, at out (at least
// FEN_SIZE characters); the en passant square is there only when a capture onto it is legal.
inline constexpr int FEN_SIZE = 100;
void                 write_fen(char* out, int move_number);
// flip 0: white at the bottom; any other value: black at the bottom.
void print_board(int flip);

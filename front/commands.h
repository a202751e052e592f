// The command loop, the command table and the protocol settings.
#pragma once
#include <cstdio>

// Settings (survive "new" and "setboard").
extern bool xboard_mode;
extern bool force_mode;
extern bool post_thinking;
extern int  depth_limit;       // largest iteration
extern int  fixed_move_time;   // seconds per move; 0 or less: use the level
extern int  moves_per_control; // 0: the whole game is one control
extern int  base_minutes;
extern int  increment_seconds;
extern int  moves_to_go;
extern int  engine_clock; // centiseconds, from "time"

// Game control.
extern int engine_side; // WHITE or BLACK
extern int game_state;  // 0 in progress, 1..8 game-end code, -1 stopped by "result"

// Reads standard input until "quit"; ends the process with status 1 when the input ends.
void command_loop();
// The loop on any stream: true after "quit", false when the stream ends or fails.
bool run_commands(std::FILE* input);
// Command number of the line's first word (0: no command; "undo" and "remove", which have no
// table entry, come after the table's numbers); on a match the line keeps only the argument
// text, otherwise it loses its leading white space.
int  lookup_command(char* line);
void send_features();
// 0, or the resignation code of the engine's side when it is hopelessly behind.
int resign_check();

// The command loop, the command table and the protocol settings.
#pragma once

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
extern int  engine_clock;      // centiseconds, from "time"

// Game control.
extern int engine_side; // WHITE or BLACK
extern int game_state;  // 0 in progress, 1..8 game-end code, -1 stopped by "result"

void command_loop();
int  lookup_command(char* line);
void send_features();
int  resign_check();

// Command loop, command table, protocol settings.
// STUB: the front-end owner replaces this file.
#include "front/commands.h"
#include "core/types.h"

bool xboard_mode       = false;
bool force_mode        = false;
bool post_thinking     = true;
int  depth_limit       = 99;
int  fixed_move_time   = 2;
int  moves_per_control = 0;
int  base_minutes      = 0;
int  increment_seconds = 0;
int  moves_to_go       = 0;
int  engine_clock      = 0;
int  engine_side       = BLACK;
int  game_state        = 0;

void command_loop() {}
int  lookup_command(char*) { return 0; }
void send_features() {}
int  resign_check() { return 0; }

// The command loop, the command table and the command handlers. xboard_mode and force_mode
// are written only here (and by reset_session); the settings the search reads are in
// seam/limits.h, the game-control state in front/game.h.
#pragma once
#include <cstdio>
#include "seam/report.h"

extern bool xboard_mode; // set by "xboard", for good: no prompt and no prompt board
extern bool force_mode;  // on after "xboard" and "force", off after "new" and "go"

// Reads standard input until "quit" (returns 0) or until the input ends (returns 1): the
// process's exit status.
int command_loop();
// The loop on any stream: true after "quit", false when the stream ends or fails.
bool run_commands(std::FILE* input);
// Command number of the line's first word (0: no command; "undo" and "remove", which have no
// table entry, come after the table's numbers); on a match the line keeps only the argument
// text, otherwise it loses its leading white space.
int  lookup_command(char* line);
void send_features();
// The thinking line of the xboard protocol: depth, score, time, nodes and the variation.
void print_thinking(const SearchReport& report);
// 0, or the resignation code of the engine's side when it is hopelessly behind.
int resign_check();
// A freshly started session: both modes off, every setting at its start-up value, the
// start position. For programs and tests that run many sessions in one process.
void reset_session();

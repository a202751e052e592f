// The UCI front end of varox-uci and varox2: its command loop, the input reader that the loop
// shares with the search, and the search's "info" and "bestmove" lines.
#pragma once
#include <cstdint>

// A cap on the Hash option's largest value, below the engine's own (Engine::table_max_mb): a
// test harness may lower it; by default there is none.
extern int hash_limit_mb;

// Start-up of the UCI program: tables, a 16 MB table, the start position, and the search
// hooks (the input check and the info printer).
void uci_start();
// Back to a freshly started engine (options, position, reader), keeping the table's size.
void uci_reset();
// The program's bench, "bench [DEPTH]" in the dialogue and "PROGRAM bench [DEPTH]": the
// searches of the edition's bench program to `depth` (front/bench.h), node for node, a line
// for each and last "N nodes X nps"; then the state of a fresh program after "ucinewgame"
// (cleared table, start position), with the Hash and options the interface set. Returns the
// node count, or -1 after a refused position.
std::int64_t uci_bench(int depth);
// Reads commands from `fd` from now on (standard input unless a harness gives another).
void uci_set_input(int fd);
// Runs commands until "quit" (true) or the end of the input (false).
bool uci_loop();
// The search's look at its interface, made every 1024 nodes: reads the input as it comes
// (answers "isready", takes "stop", "quit" and "ponderhit", keeps other lines for after the
// search), ends the program when the reader of its output has gone, and writes a line of
// nodes and time when no info line came for a second. True stops the search.
bool uci_check_input();

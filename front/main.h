// Program entry: start-up in its fixed order, and the one way out.
#pragma once

// Start-up, command loop and exit; the per-program main() only calls this.
int engine_main(int argc, char** argv);
// The start-up steps of a program that drives the engine without the command loop (the
// tools, the tests, the fuzz target): tables and keys, a transposition table of `megabytes`.
// Each sets up its own positions afterwards.
void start_engine(int megabytes);
// Releases the start-up tables and ends the process with `status`.
[[noreturn]] void engine_exit(int status);

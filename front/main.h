// Program entry: start-up in its fixed order, and the one way out.
#pragma once
#include <cstdint>

// Start-up, command loop and exit; the per-program main() only calls this.
int engine_main(int argc, char** argv);
// The start-up steps of a program that drives the engine without the command loop (the
// tools, the tests, the fuzz target): tables and keys, a transposition table of `megabytes`.
// Each sets up its own positions afterwards.
void start_engine(int megabytes);
// The search asks at most this often whether its interface is still there.
inline constexpr std::int64_t INTERFACE_LOOK_MS = 200;
// Ends the process with status 1 when the reader of standard output has gone; looks at most
// once every INTERFACE_LOOK_MS. Returns false, so that it serves as a search's interface
// check: the search goes on while the interface is there.
bool exit_if_interface_gone();
// Releases the start-up tables and ends the process with `status`.
[[noreturn]] void engine_exit(int status);

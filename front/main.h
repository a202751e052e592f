// Program entry and the small text helpers every front-end module uses.
#pragma once

// Start-up, command loop and exit; the per-program main() only calls this.
int engine_main(int argc, char** argv);
// Releases the start-up tables and ends the process with `status`.
[[noreturn]] void engine_exit(int status);
// One formatted protocol line plus "\n", flushed at once.
void print_line(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Leading white space, optional '-', decimal digits; no digits gives 0. Saturates at the
// int limits instead of wrapping.
int parse_int(const char* text);
// Moves the text after any leading white space to the front, in place.
void trim_leading_space(char* text);

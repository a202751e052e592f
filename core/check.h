// The consistency check that stays active in released programs.
#pragma once

[[noreturn]] void check_failed(const char* expression, const char* file, int line);

// Prints the expression text exactly as written at the call, with the file's own name.
#define VAROX_CHECK(expression)                                                                    \
    ((expression) ? (void)0 : check_failed(#expression, __FILE_NAME__, __LINE__))

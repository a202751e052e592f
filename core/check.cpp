// The report of a failed consistency check.
#include "core/check.h"
#include <cstdio>
#include <cstdlib>

void check_failed(const char* expression, const char* file, int line) {
    std::fflush(stdout);
    std::fprintf(stderr, "%s:%d: Assertion `%s' failed.\n", file, line, expression);
    std::abort();
}

// Entry, start-up order, engine_exit, print_line, parse_int, trim_leading_space.
// STUB: the front-end owner replaces this file.
#include "front/main.h"
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "core/geometry.h"
#include "editions/edition.h"
#include "front/commands.h"
#include "front/setup.h"
#include "searcher/tt.h"

int engine_main(int argc, char** argv) {
    alloc_tables();
    int megabytes = argc > 1 ? parse_int(argv[1]) : 16;
    if (megabytes < 4) megabytes = 4;
    print_line("%s %d mb hash", edition.name, tt_init(megabytes));
    init_tables();
    set_position(START_FEN);
    command_loop();
    engine_exit(0);
}

void engine_exit(int status) {
    tt_free();
    free_tables();
    std::exit(status);
}

void print_line(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vfprintf(stdout, format, args);
    va_end(args);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

int parse_int(const char* text) { return std::atoi(text); }

void trim_leading_space(char* text) { (void)text; }

// Entry, start-up order, engine_exit.
#include "front/main.h"
#include <cstdint>
#include <cstdlib>
#include <csignal>
#include <poll.h>
#include <unistd.h>
#include "core/geometry.h"
#include "core/text.h"
#include "editions/edition.h"
#include "front/commands.h"
#include "front/setup.h"
#include "searcher/timer.h"
#include "seam/engine.h"
#include "seam/report.h"

// Input is not read during an xboard search, and the UCI program's input may stay open after
// its interface closed the output: either way a search of perhaps hours would run for no
// one. The look is one poll() that reads nothing. A pipe whose reader has closed reports
// POLLERR, a socket or terminal that has hung up POLLHUP; files, terminals and live pipes
// report neither and search on.
bool exit_if_interface_gone() {
    static std::int64_t last_look = 0;
    const std::int64_t  now       = current_tick();
    if (now - last_look < INTERFACE_LOOK_MS)
        return false;
    last_look  = now;
    pollfd out = {STDOUT_FILENO, 0, 0};
    if (poll(&out, 1, 0) == 1 && (out.revents & (POLLERR | POLLHUP))) {
        // Nothing can be written any more; the flush at exit must not end us by SIGPIPE.
        std::signal(SIGPIPE, SIG_IGN);
        engine_exit(1);
    }
    return false;
}

int engine_main(int argc, char** argv) {
    // The order matters: the start position needs the keys that alloc_tables makes, the
    // table that the engine sizes and the filled tables.
    alloc_tables();
    int megabytes = argc > 1 ? parse_int(argv[1]) : TABLE_DEFAULT_MB;
    if (megabytes < TABLE_MIN_MB)
        megabytes = TABLE_MIN_MB;
    if (megabytes > TABLE_MAX_MB)
        megabytes = TABLE_MAX_MB;
    // The banner shows what the table really got, not the request.
    print_line("%s %d mb hash", edition.name, edition.engine->set_table_size(megabytes));
    init_tables();
    set_position(START_FEN);
    interface_check = exit_if_interface_gone;
    report_printer  = print_thinking;
    engine_exit(command_loop());
}

void start_engine(int megabytes) {
    alloc_tables();
    edition.engine->set_table_size(megabytes);
    init_tables();
}

void engine_exit(int status) {
    edition.engine->free_table();
    free_tables();
    std::exit(status);
}

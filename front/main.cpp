// Entry, start-up order, engine_exit, print_line, parse_int, trim_leading_space.
#include "front/main.h"
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <csignal>
#include <cstring>
#include <poll.h>
#include <unistd.h>
#include "core/geometry.h"
#include "editions/edition.h"
#include "front/commands.h"
#include "front/setup.h"
#include "searcher/timer.h"
#include "searcher/tt.h"

namespace {

// The plain C-locale white-space set, whatever locale the process runs in.
bool is_space(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

constexpr int DEFAULT_HASH_MB = 16;
constexpr int MIN_HASH_MB     = 4;
// The table sizing works in 32-bit arithmetic and cannot represent 4096 MB or more.
constexpr int MAX_HASH_MB = 4095;

// The search asks at most this often whether its interface is still there.
constexpr std::int64_t INTERFACE_LOOK_MS = 200;

// Ends the process when the reader of standard output has gone. Input is not read during a
// search, so an interface that closed its end would otherwise leave a search of perhaps hours
// running for no one. Asked at the search's clock check; the look is one poll() that reads
// nothing, at most every INTERFACE_LOOK_MS. A pipe whose reader has closed reports POLLERR, a
// socket or terminal that has hung up POLLHUP; files, terminals and live pipes report neither
// and search on. Returns false: the search itself goes on while the interface is there.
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

} // namespace

int engine_main(int argc, char** argv) {
    // The order matters: tt_init derives its keys from what alloc_tables made available,
    // and the start position needs the keys and the filled tables.
    alloc_tables();
    int megabytes = argc > 1 ? parse_int(argv[1]) : DEFAULT_HASH_MB;
    if (megabytes < MIN_HASH_MB)
        megabytes = MIN_HASH_MB;
    if (megabytes > MAX_HASH_MB)
        megabytes = MAX_HASH_MB;
    // The banner shows what the table really got, not the request.
    print_line("%s %d mb hash", edition.name, tt_init(megabytes));
    init_tables();
    set_position(START_FEN);
    interface_check = exit_if_interface_gone;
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
    // An interface reading a pipe must see every protocol line at once.
    std::fflush(stdout);
}

int parse_int(const char* text) {
    while (is_space(*text))
        ++text;
    const bool negative = *text == '-';
    if (negative)
        ++text;
    // A number beyond what an int holds reads as the largest (or smallest) int, so that
    // the clamps of the hash size and of the clock settings hold for every input.
    constexpr std::int64_t LIMIT = std::int64_t(1) << 31;
    std::int64_t           value = 0;
    for (; *text >= '0' && *text <= '9'; ++text)
        if (value < LIMIT)
            value = value * 10 + (*text - '0');
    if (negative)
        return value >= LIMIT ? INT32_MIN : int(-value);
    return value >= LIMIT ? INT32_MAX : int(value);
}

void trim_leading_space(char* text) {
    const char* first = text;
    while (is_space(*first))
        ++first;
    if (first != text)
        std::memmove(text, first, std::strlen(first) + 1);
}

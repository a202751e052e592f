// The UCI programs' input reader, straight on the file descriptor (a stdio buffer would hold
// lines that poll() cannot see), and the word helpers of the commands.
#include "front/uci_input.h"
#include <poll.h>
#include <unistd.h>
#include <cerrno>
#include "core/text.h"

namespace {

// The longest line taken. The longest command an interface sends is "position ... moves" of
// a long game, a few kilobytes; a line beyond this is no command, and keeping all of it would
// let one runaway line fill the memory.
constexpr std::size_t LINE_LIMIT = 1 << 20;

int         input_fd = 0;
std::string pending;         // bytes read but not yet taken as lines
std::size_t scanned     = 0; // the front of pending holds no line end
bool        input_ended = false;
bool        skipping    = false; // within a line over LINE_LIMIT: read to its end

void report_long_line() {
    print_line("info string a line of more than %zu bytes was dropped; nothing of it was run",
               LINE_LIMIT);
}

} // namespace

std::deque<std::string> waiting_lines;

void set_input(int fd) {
    input_fd    = fd;
    input_ended = false;
    pending.clear();
    scanned  = 0;
    skipping = false;
    waiting_lines.clear();
}

int input_descriptor() {
    return input_fd;
}

bool input_has_ended() {
    return input_ended;
}

bool read_line(std::string& line, bool wait) {
    for (;;) {
        const std::size_t end = pending.find('\n', scanned);
        if (end != std::string::npos) {
            const bool too_long = skipping || end > LINE_LIMIT;
            if (!too_long)
                line.assign(pending, 0, end);
            pending.erase(0, end + 1);
            scanned = 0;
            if (!too_long)
                return true;
            skipping = false;
            report_long_line();
            continue;
        }
        if (skipping || pending.size() > LINE_LIMIT) {
            // Nothing of the line will be used: keep none of it while its end is read.
            skipping = true;
            pending.clear();
        }
        scanned = pending.size();
        if (input_ended) {
            if (skipping) {
                skipping = false;
                report_long_line();
            }
            if (pending.empty())
                return false;
            // The last line may lack its line end.
            line.swap(pending);
            pending.clear();
            scanned = 0;
            return true;
        }
        if (!wait) {
            pollfd ready = {input_fd, POLLIN, 0};
            if (poll(&ready, 1, 0) <= 0)
                return false;
        }
        char          chunk[4096];
        const ssize_t n = read(input_fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        // A read error ends the input like its end: nothing more can arrive.
        if (n <= 0)
            input_ended = true;
        else
            pending.append(chunk, std::size_t(n));
    }
}

Words split(const std::string& line) {
    Words words;
    for (std::size_t i = 0; i < line.size();) {
        while (i < line.size() && is_space(line[i]))
            ++i;
        const std::size_t start = i;
        while (i < line.size() && !is_space(line[i]))
            ++i;
        if (i > start)
            words.emplace_back(line, start, i - start);
    }
    return words;
}

std::string quoted(const std::string& word) {
    constexpr std::size_t LIMIT = 40;
    return word.size() <= LIMIT ? word : word.substr(0, LIMIT) + "...";
}

std::string lower(std::string text) {
    for (char& c : text)
        c = to_lower(c);
    return text;
}

bool parse_number(const std::string& word, std::int64_t& value) {
    std::size_t i        = 0;
    const bool  negative = !word.empty() && word[0] == '-';
    if (!word.empty() && (word[0] == '-' || word[0] == '+'))
        i = 1;
    if (i == word.size())
        return false;
    std::int64_t v = 0;
    for (; i < word.size(); ++i) {
        if (word[i] < '0' || word[i] > '9')
            return false;
        if (v < 1000000000000000)
            v = v * 10 + (word[i] - '0');
    }
    value = negative ? -v : v;
    return true;
}

int clamp_int(std::int64_t v, std::int64_t low, std::int64_t high) {
    return int(v < low ? low : v > high ? high : v);
}

// Text helpers: protocol lines, numbers, white space, squares and moves in coordinate text.
#include "core/text.h"
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include "core/castling.h"

namespace {

// Square of a file letter and rank digit, or -1 when either is off the board.
int square_of(char file, char rank) {
    if (file < 'a' || file > 'h' || rank < '1' || rank > '8')
        return -1;
    return (file - 'a') + 8 * (rank - '1');
}

int promotion_type(char letter) {
    switch (letter) {
    case 'n':
        return KNIGHT;
    case 'b':
        return BISHOP;
    case 'r':
        return ROOK;
    case 'q':
        return QUEEN;
    default:
        return 0;
    }
}

} // namespace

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

char* write_square(char* out, Square s) {
    *out++ = char('a' + (s & 7));
    *out++ = char('1' + (s >> 3));
    return out;
}

const char* move_to_text(Move m) {
    static char       text[6];
    static const char promotion_letter[8] = {0, 0, 0, 'n', 0, 'b', 'r', 'q'};
    const Move        fields              = text_fields(m);
    char*             end = write_square(write_square(text, move_from(fields)), move_to(fields));
    end[0]                = promotion_letter[move_promotion(m)];
    end[1]                = 0;
    return text;
}

Move parse_move_fields(const char* text) {
    // Six characters are enough to tell that a word is too long to be a move.
    char word[6];
    int  n = 0;
    for (; n < 6 && text[n] && !is_space(text[n]); ++n)
        word[n] = to_lower(text[n]);
    if (n != 4 && n != 5)
        return 0;
    const int from = square_of(word[0], word[1]), to = square_of(word[2], word[3]);
    if (from < 0 || to < 0)
        return 0;
    int promotion = 0;
    if (n == 5) {
        promotion = promotion_type(word[4]);
        if (!promotion)
            return 0;
    }
    return encode_move(from, to, promotion, ESQ, ESQ, NORMAL);
}

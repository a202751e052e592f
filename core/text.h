// Text helpers of every layer: the protocol line printer, the number and white-space readers,
// and the coordinate text of squares and moves.
#pragma once
#include "core/types.h"

// One formatted protocol line plus "\n", flushed at once.
void print_line(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Leading white space, optional '-', decimal digits; no digits gives 0. Saturates at the
// int limits instead of wrapping.
int parse_int(const char* text);
// Moves the text after any leading white space to the front, in place.
void trim_leading_space(char* text);

// The plain C-locale white-space set (space, tab, line feed, vertical tab, form feed,
// carriage return), whatever locale the process runs in.
constexpr bool is_space(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}
constexpr char to_lower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// Writes the square's file letter and rank digit at out; returns the end.
char* write_square(char* out, Square s);
// The move's coordinate text in a static buffer that the next call overwrites; castling as
// text_fields (core/castling.h) names it.
const char* move_to_text(Move m);
// The from, to and promotion fields named by coordinate text (first word only, either case),
// or 0 when the text names no move; see move_text_fields.
Move parse_move_fields(const char* text);

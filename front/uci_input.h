// The UCI programs' input: one reader for the command loop and the search alike, and the word
// helpers of the commands. The reader's state is its own (front/uci_input.cpp); the lines read
// during a search wait in waiting_lines, which the front end (front/uci.cpp) takes from.
#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

using Words = std::vector<std::string>;

// Lines read but not yet carried out, in input order. Appended to by the front end's look
// during a search, taken from the front by its loop.
extern std::deque<std::string> waiting_lines;

// Reads commands from `fd` from now on, with nothing pending.
void set_input(int fd);
int  input_descriptor();
// True once the input has ended (or failed): nothing more can arrive.
bool input_has_ended();
// Takes the next line out of the input. With `wait` it blocks until a line comes; without, it
// takes only what has already arrived. False when there is no line (waiting: the input ended).
// A line longer than the reader takes is read to its end and dropped whole, and the user told.
bool read_line(std::string& line, bool wait);

Words split(const std::string& line);
// A word of the input as a message quotes it: a long one is cut.
std::string quoted(const std::string& word);
std::string lower(std::string text);
// A whole word of an optional sign and decimal digits; larger numbers saturate.
bool parse_number(const std::string& word, std::int64_t& value);
int  clamp_int(std::int64_t v, std::int64_t low, std::int64_t high);

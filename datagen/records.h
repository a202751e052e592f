// The data generator's files: a position as a fixed-size binary record, its text line
// "FEN | score | result", the conversions between the two, and the converter between whole
// files (`varox2 datagen convert IN OUT`).
//
// A binary file is a header of DATA_HEADER_BYTES, then records of DATA_RECORD_BYTES, one a
// position, each game's positions together in the order they were played. It has no count: the
// generator appends a game's records at once, and a reader takes as many whole records as the
// file holds after the header (a tail shorter than a record is what a killed run may leave: it
// is dropped). The header, little-endian:
//   0-3   "VXDG"
//   4-7   the version, 1
//   8-11  the bytes of a record, 32
//   12-15 0
// A record, little-endian, holds all that the text line holds:
//   0-7   the squares with a man, bit 0 = a1, bit 63 = h8
//   8-23  the men's PieceCodes (core/types.h: pawn 1, king 2, knight 3, bishop 5, rook 6,
//         queen 7, black + 8) in square order from a1, two a byte, the first in the low
//         nibble; the nibbles after the last man are 0
//   24-25 the score: centipawns from White's view, signed
//   26    the result from White's view: 2 won, 1 drawn, 0 lost
//   27    the side to move: 0 White, 8 Black
//   28    bits 0-3 the castling rights (1 White short, 2 White long, 4 Black short, 8 Black
//         long); bits 4-7 the en passant file plus one, 0 for none (its rank is the sixth
//         with White to move, the third with Black)
//   29    the halfmove clock
//   30-31 the move number
// Bytes 0-27 are laid out as varox-train's packed positions (tools/train_net.h), whose last
// four bytes are unused.
#pragma once
#include <cstddef>
#include <cstdint>

inline constexpr char          DATA_MAGIC[4]     = {'V', 'X', 'D', 'G'};
inline constexpr std::uint32_t DATA_VERSION      = 1;
inline constexpr int           DATA_HEADER_BYTES = 16;
inline constexpr int           DATA_RECORD_BYTES = 32;
// The longest text line of a record, with its newline and a terminating zero.
inline constexpr int DATA_LINE_SIZE = 128;

struct DataRecord {
    std::uint64_t occupied;
    std::uint8_t  codes[16];
    std::int16_t  score;
    std::uint8_t  result;
    std::uint8_t  side;
    std::uint8_t  castling; // rights in bits 0-3
    std::uint8_t  ep_file;  // 1-8, 0 for none
    std::uint8_t  halfmove; // the halfmove clock
    std::uint16_t move_number;
};

// The file's header, DATA_HEADER_BYTES of it.
void write_data_header(unsigned char* out);
// Whether `head` (DATA_HEADER_BYTES) is a header this version reads.
bool data_header_ok(const unsigned char* head);

// The record's bytes at out (DATA_RECORD_BYTES), and back. read_record returns nullptr for a
// record that the generator does not write (more than 32 men, an unknown man, not one king a
// side, a result or side beyond their values, an en passant file beyond h), else the record.
void        write_record(const DataRecord& record, unsigned char* out);
const char* read_record(const unsigned char* bytes, DataRecord& record);

// Reads a FEN of six fields ("board side castling en-passant halfmove move-number") into the
// record's position; returns nullptr, or the reason of a refusal. Leaves score and result.
const char* record_from_fen(const char* fen, DataRecord& record);
// Reads a line "FEN | score | result" (without its newline), the score in centipawns and the
// result 1.0, 0.5 or 0.0, both from White's view; returns nullptr, or the reason of a refusal.
const char* record_from_line(const char* line, DataRecord& record);
// Writes the record's line with its newline at out (DATA_LINE_SIZE); returns its length. A
// line that record_from_line read comes back the same when it was written this way (as the
// generator writes its text): the converter checks that every line does.
int line_of_record(const DataRecord& record, char* out);

// `varox2 datagen convert IN OUT`: the text lines of IN as binary records in OUT, or the
// records of a binary IN as text lines; OUT "-" is the standard output, and an existing file
// is not overwritten. Returns the exit status: 0, 1 when IN cannot be read or holds a line or
// record that cannot be converted without loss (named by its number), or OUT cannot be
// written, 2 for a usage error.
int convert_data(const char* in, const char* out);

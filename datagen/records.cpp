// The data generator's records: the binary record and its text line, both ways, and the
// converter between whole files.
#include "datagen/records.h"
#include <sys/stat.h>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "core/types.h"

namespace {

// [PieceCode] -> the FEN's letter; '?' for the codes no man has.
constexpr char LETTER[17] = "?PKN?BRQ?pkn?brq";

// The loop starts at 1 and skips '?', so an unknown character, a '?' and the terminating zero all
// give ESQ, which callers take as a refusal.
int code_of_letter(char c) {
    for (int code = 1; code < 16; ++code)
        if (LETTER[code] == c && c != '?')
            return code;
    return ESQ;
}

// The four codes refused here are the '?' entries of LETTER. A record let through with one of them
// would print a '?' that code_of_letter cannot read back.
bool is_man(int code) {
    return code != ESQ && code != 4 && code != 8 && code != 12;
}

// Reads a decimal number of at most `most` at p; false when there is none or it is larger.
bool read_number(const char*& p, long most, long& value) {
    if (*p < '0' || *p > '9')
        return false;
    value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        // Checking after each digit keeps value small however long the run of digits is: with a
        // limit of 65535 it never passes 655359, so it cannot overflow.
        if (value > most)
            return false;
    }
    return true;
}

// Reads the six fields of a FEN at p into the record's position and leaves p after them.
const char* read_position(const char*& p, DataRecord& r) {
    // ESQ has to be 0: squares left at this initial zero are compared with ESQ below to find the
    // empty ones.
    int board[64] = {};
    int kings[2]  = {0, 0};
    for (int rank = 7; rank >= 0; --rank) {
        for (int file = 0; file < 8;) {
            const char c = *p++;
            if (c >= '1' && c <= '8') {
                file += c - '0';
                // A digit can step past the h file: 5 then 4 makes 9. Letters cannot, since the
                // loop runs only while file is below 8, which also keeps the board index in range.
                if (file > 8)
                    return "the board is not 8 ranks of 8 squares";
                continue;
            }
            const int code = code_of_letter(c);
            if (code == ESQ)
                return "the board is not 8 ranks of 8 squares";
            // Bit 3 of a code is the colour, so the shift gives the index: the white king 2 counts
            // in kings[0], the black king 10 in kings[1].
            if ((code & TYPE) == KING)
                ++kings[code >> 3];
            board[rank * 8 + file++] = code;
        }
        if (rank > 0 && *p++ != '/')
            return "the board is not 8 ranks of 8 squares";
    }
    if (*p == '/')
        return "the board is not 8 ranks of 8 squares";
    if (kings[0] != 1 || kings[1] != 1)
        return "not one king of each colour";
    // Both fields are filled by OR below, and the converter passes the same record for every line,
    // so what the last position left must be cleared first.
    r.occupied = 0;
    std::memset(r.codes, 0, sizeof r.codes);
    int men = 0;
    for (int sq = 0; sq < 64; ++sq) {
        if (board[sq] == ESQ)
            continue;
        // The codes array has room for 32 nibbles; a 33rd man is refused before it would be
        // written past the end.
        if (men == 32)
            return "more than 32 men";
        r.occupied |= Bitboard(1) << sq;
        // Men are packed in square order, the even ones in the low nibble. A king (2) followed by
        // a queen (7) makes the byte 0x72.
        r.codes[men / 2] |= std::uint8_t(board[sq] << (men % 2 * 4));
        ++men;
    }

    if (*p++ != ' ' || (*p != 'w' && *p != 'b'))
        return "no side to move";
    r.side = *p++ == 'w' ? WHITE : BLACK;
    if (*p++ != ' ')
        return "no castling rights";
    r.castling = 0;
    if (*p == '-') {
        ++p;
    } else {
        // The terminating zero has to end the loop here, because strchr would find it at the end
        // of "KQkq" and take it for a match.
        for (; *p && *p != ' '; ++p) {
            const char* const at = std::strchr("KQkq", *p);
            if (!at)
                return "castling rights other than KQkq";
            r.castling |= std::uint8_t(1 << (at - "KQkq"));
        }
    }
    if (*p++ != ' ')
        return "no en passant square";
    r.ep_file = 0;
    if (*p == '-') {
        ++p;
    } else {
        // The side to move fixes the rank, so only the file is stored and line_of_record can
        // rebuild the square. p[1] is looked at only once *p is a letter from a to h, so the read
        // stays inside the string.
        if (*p < 'a' || *p > 'h' || p[1] != (r.side == WHITE ? '6' : '3'))
            return "an en passant square off the rank the last double push passed";
        r.ep_file = std::uint8_t(*p - 'a' + 1);
        p += 2;
    }
    long halfmove = 0, move_number = 0;
    if (*p++ != ' ' || !read_number(p, 255, halfmove))
        return "no halfmove clock from 0 to 255";
    if (*p++ != ' ' || !read_number(p, 65535, move_number))
        return "no move number from 0 to 65535";
    r.halfmove    = std::uint8_t(halfmove);
    r.move_number = std::uint16_t(move_number);
    // What follows the move number is left to the caller: record_from_fen wants the end of the
    // string there, record_from_line a separator.
    return nullptr;
}

// The file name in messages: the standard streams by their names.
const char* shown(const char* path) {
    return std::strcmp(path, "-") == 0 ? "the standard output" : path;
}

} // namespace

// Numbers go out byte by byte through shifts, so the file is little-endian on any machine: the
// record size 32 becomes 32, 0, 0, 0. The clearing at the start provides the zeros of the last
// four bytes.
void write_data_header(unsigned char* out) {
    std::memset(out, 0, DATA_HEADER_BYTES);
    std::memcpy(out, DATA_MAGIC, 4);
    for (int i = 0; i < 4; ++i) {
        out[4 + i] = std::uint8_t(DATA_VERSION >> (8 * i));
        out[8 + i] = std::uint8_t(unsigned(DATA_RECORD_BYTES) >> (8 * i));
    }
}

// Comparing with a freshly written header means that another version, another record size or a
// nonzero byte at the end is refused alike.
bool data_header_ok(const unsigned char* head) {
    unsigned char expected[DATA_HEADER_BYTES];
    write_data_header(expected);
    return std::memcmp(head, expected, DATA_HEADER_BYTES) == 0;
}

// Nothing is checked here: the fields must already be within the ranges that read_record enforces,
// or the bytes will not read back.
void write_record(const DataRecord& r, unsigned char* out) {
    for (int i = 0; i < 8; ++i)
        out[i] = std::uint8_t(r.occupied >> (8 * i));
    std::memcpy(out + 8, r.codes, 16);
    // The score goes through an unsigned 16-bit value to keep its two's complement bits: -2
    // becomes 0xFFFE, stored as 254 then 255.
    out[24] = std::uint8_t(std::uint16_t(r.score));
    out[25] = std::uint8_t(std::uint16_t(r.score) >> 8);
    out[26] = r.result;
    out[27] = r.side;
    // The shift binds before the OR. All four rights (15) with the e file (5) give 15 + 80 = 95.
    out[28] = std::uint8_t(r.castling | r.ep_file << 4);
    out[29] = r.halfmove;
    out[30] = std::uint8_t(r.move_number);
    out[31] = std::uint8_t(r.move_number >> 8);
}

// Returns nullptr when the record is accepted, otherwise the reason. The fields are filled before
// the checks, so after a refusal the record holds the refused values and must not be used.
const char* read_record(const unsigned char* in, DataRecord& r) {
    r.occupied = 0;
    for (int i = 0; i < 8; ++i)
        r.occupied |= std::uint64_t(in[i]) << (8 * i);
    std::memcpy(r.codes, in + 8, 16);
    r.score       = std::int16_t(std::uint16_t(in[24] | in[25] << 8));
    r.result      = in[26];
    r.side        = in[27];
    r.castling    = in[28] & 15;
    r.ep_file     = in[28] >> 4;
    r.halfmove    = in[29];
    r.move_number = std::uint16_t(in[30] | in[31] << 8);

    const int men = std::popcount(r.occupied);
    if (men > 32)
        return "more than 32 men";
    int kings[2] = {0, 0};
    // All 32 nibbles are visited, not just those in use: line_of_record looks only at the occupied
    // squares, so a stray code after the last man would be lost without notice.
    for (int n = 0; n < 32; ++n) {
        const int code = r.codes[n / 2] >> (n % 2 * 4) & 15;
        if (n >= men && code != ESQ)
            return "a man beyond the squares that hold one";
        if (n < men && !is_man(code))
            return "an unknown man";
        if (n < men && (code & TYPE) == KING)
            ++kings[code >> 3];
    }
    if (kings[0] != 1 || kings[1] != 1)
        return "not one king of each colour";
    if (r.result > 2)
        return "a result other than 0, 1 or 2";
    if (r.side != WHITE && r.side != BLACK)
        return "a side to move other than 0 or 8";
    // Four bits can hold 9 to 15, which would print as letters beyond h. The castling rights need
    // no such check, as every value of their four bits has a meaning.
    if (r.ep_file > 8)
        return "an en passant file beyond h";
    return nullptr;
}

const char* record_from_fen(const char* fen, DataRecord& record) {
    const char* p   = fen;
    const char* why = read_position(p, record);
    // Anything after the move number is refused, even a space or a newline.
    return why ? why : *p ? "more than six fields" : nullptr;
}

const char* record_from_line(const char* line, DataRecord& record) {
    const char* p = line;
    if (const char* why = read_position(p, record))
        return why;
    if (std::strncmp(p, " | ", 3) != 0)
        return "not \"FEN | score | result\"";
    p += 3;
    const bool negative = *p == '-';
    // Adds one when there is a minus sign, and nothing otherwise.
    p += negative;
    long score = 0;
    // The limit of 32768 is there for the negative end of 16 bits: -32768 passes, while 32768
    // without a sign is caught by the second test.
    if (!read_number(p, 32768, score) || (!negative && score > 32767))
        return "the score is no number of centipawns from -32768 to 32767";
    record.score = std::int16_t(negative ? -score : score);
    if (std::strncmp(p, " | ", 3) != 0)
        return "not \"FEN | score | result\"";
    p += 3;
    // The comparison runs to the end of the string, so text after the result, a newline included,
    // refuses the line.
    if (std::strcmp(p, "1.0") == 0)
        record.result = 2;
    else if (std::strcmp(p, "0.5") == 0)
        record.result = 1;
    else if (std::strcmp(p, "0.0") == 0)
        record.result = 0;
    else
        return "the result is not 1.0, 0.5 or 0.0";
    return nullptr;
}

// Expects a record that read_record or the parsers would accept; it checks nothing itself, and
// more than 32 men would read past the codes.
int line_of_record(const DataRecord& r, char* out) {
    int board[64] = {};
    int n         = 0;
    // Clearing the lowest set bit on each pass visits the squares from a1 upwards, the order in
    // which the codes were packed, so n stays in step with the nibbles.
    for (Bitboard men = r.occupied; men; men &= men - 1, ++n)
        board[std::countr_zero(men)] = r.codes[n / 2] >> (n % 2 * 4) & 15;
    char* p = out;
    for (int rank = 7; rank >= 0; --rank) {
        int empty = 0;
        for (int file = 0; file < 8; ++file) {
            const int code = board[rank * 8 + file];
            if (code == ESQ) {
                ++empty;
                continue;
            }
            // A run of empty squares is written only when a man or the end of the rank closes it,
            // so it always comes out as one digit: 8, never 44.
            if (empty)
                *p++ = char('0' + empty);
            empty = 0;
            *p++  = LETTER[code];
        }
        if (empty)
            *p++ = char('0' + empty);
        if (rank)
            *p++ = '/';
    }
    *p++ = ' ';
    *p++ = r.side == WHITE ? 'w' : 'b';
    *p++ = ' ';
    if (!r.castling)
        *p++ = '-';
    for (int i = 0; i < 4; ++i)
        if (r.castling >> i & 1)
            *p++ = "KQkq"[i];
    *p++ = ' ';
    if (r.ep_file) {
        *p++ = char('a' + r.ep_file - 1);
        *p++ = r.side == WHITE ? '6' : '3';
    } else {
        *p++ = '-';
    }
    const char* const result = r.result == 2 ? "1.0" : r.result == 1 ? "0.5" : "0.0";
    // The longest line fits: 71 characters of board, 10 up to the en passant square and 26 for the
    // rest make 107, plus the terminating zero. snprintf's count leaves that zero out, so the sum
    // returned is the length with the newline.
    const int rest = std::snprintf(p, std::size_t(DATA_LINE_SIZE - (p - out)), " %d %d | %d | %s\n",
                                   r.halfmove, r.move_number, r.score, result);
    return int(p - out) + rest;
}

// The content of IN picks the direction: a file that starts with DATA_MAGIC becomes text, anything
// else is read as text lines. An empty IN therefore counts as text and gives a binary file with a
// header and no records.
int convert_data(const char* in_path, const char* out_path) {
    std::FILE* const in = std::fopen(in_path, "rb");
    if (!in) {
        std::fprintf(stderr, "datagen convert: cannot read %s: %s\n", in_path,
                     std::strerror(errno));
        return 1;
    }
    const bool  to_stdout = std::strcmp(out_path, "-") == 0;
    struct stat seen;
    // Only a regular file is refused; a device such as /dev/null can still be named as OUT.
    if (!to_stdout && stat(out_path, &seen) == 0 && S_ISREG(seen.st_mode)) {
        std::fprintf(stderr, "datagen convert: %s exists: not overwritten\n", out_path);
        std::fclose(in);
        return 2;
    }
    std::FILE* const out = to_stdout ? stdout : std::fopen(out_path, "wb");
    if (!out) {
        std::fprintf(stderr, "datagen convert: cannot write %s: %s\n", out_path,
                     std::strerror(errno));
        std::fclose(in);
        return 1;
    }

    unsigned char     head[DATA_HEADER_BYTES];
    const std::size_t got    = std::fread(head, 1, sizeof head, in);
    const bool        binary = got >= 4 && std::memcmp(head, DATA_MAGIC, 4) == 0;
    bool              failed = false;
    long long         count  = 0;
    char              line[DATA_LINE_SIZE];
    unsigned char     bytes[DATA_RECORD_BYTES];
    DataRecord        record{};
    if (binary) {
        // Records to lines; a tail shorter than a record is what a killed run leaves.
        if (got < sizeof head || !data_header_ok(head)) {
            std::fprintf(stderr, "datagen convert: %s: not a data file of version %u\n", in_path,
                         unsigned(DATA_VERSION));
            failed = true;
        }
        while (!failed) {
            const std::size_t n = std::fread(bytes, 1, sizeof bytes, in);
            // A read error also ends up here as a short read. The ferror check after the loops
            // tells it from the end of the file and makes the run fail.
            if (n < sizeof bytes) {
                if (n > 0)
                    std::fprintf(stderr,
                                 "datagen convert: %s ends inside record %lld (%zu of its %d "
                                 "bytes, from a run cut short): dropped\n",
                                 in_path, count + 1, n, DATA_RECORD_BYTES);
                break;
            }
            // Counted before the check, so messages number records from 1; the dropped tail above
            // was not counted yet and is named count + 1.
            ++count;
            if (const char* why = read_record(bytes, record)) {
                std::fprintf(stderr, "datagen convert: %s: record %lld: %s\n", in_path, count, why);
                failed = true;
                break;
            }
            const int length = line_of_record(record, line);
            failed = std::fwrite(line, 1, std::size_t(length), out) != std::size_t(length);
        }
    } else {
        // Lines to records, each checked to come back the same.
        write_data_header(head);
        failed = std::fwrite(head, 1, sizeof head, out) != sizeof head;
        // The bytes read to detect the format belong to the first line, so reading starts over.
        // Their buffer could be reused for the header because they are read again here.
        std::rewind(in);
        char*       text     = nullptr;
        std::size_t capacity = 0;
        ssize_t     length;
        while (!failed && (length = getline(&text, &capacity, in)) > 0) {
            // A last line without its newline is dropped even if its fields look complete, and the
            // run still succeeds with the lines before it.
            if (text[length - 1] != '\n') {
                std::fprintf(stderr,
                             "datagen convert: %s ends inside line %lld (from a run cut short): "
                             "dropped\n",
                             in_path, count + 1);
                break;
            }
            ++count;
            // The newline gives way to a zero while the line is parsed, then returns, because
            // line_of_record's output ends in one and the two are compared byte for byte.
            text[length - 1] = '\0';
            const char* why  = record_from_line(text, record);
            text[length - 1] = '\n';
            // The parser is looser than the writer: a score of -0, a move number 007, two digits
            // 44 for an empty rank or rights in the order qK all parse but would be written
            // differently. This comparison refuses them.
            if (!why && (line_of_record(record, line) != length ||
                         std::memcmp(line, text, std::size_t(length)) != 0))
                why = "it would not come back the same from a record";
            if (why) {
                std::fprintf(stderr, "datagen convert: %s:%lld: %s: %.*s\n", in_path, count, why,
                             int(length - 1), text);
                failed = true;
                break;
            }
            write_record(record, bytes);
            failed = std::fwrite(bytes, 1, sizeof bytes, out) != sizeof bytes;
        }
        // getline allocated the buffer and enlarged it as needed; it is still null if the loop
        // never ran, which free accepts.
        std::free(text);
    }
    const bool read_error = std::ferror(in);
    std::fclose(in);
    if (read_error) {
        std::fprintf(stderr, "datagen convert: cannot read %s\n", in_path);
        failed = true;
    }
    // Output may still sit in the stream's buffer, so a full disk can show only at this flush, or
    // at the close below.
    const bool written = !std::ferror(out) && std::fflush(out) == 0;
    if (!written)
        std::fprintf(stderr, "datagen convert: cannot write %s: %s\n", shown(out_path),
                     std::strerror(errno));
    // The file is closed whether or not the flush worked; testing written last only avoids a
    // second message for the same failure. The standard output stays open.
    if (!to_stdout && std::fclose(out) != 0 && written) {
        std::fprintf(stderr, "datagen convert: cannot write %s: %s\n", out_path,
                     std::strerror(errno));
        failed = true;
    }
    failed = failed || !written;
    // What a failed run wrote is no copy of IN: it goes.
    if (failed && !to_stdout && stat(out_path, &seen) == 0 && S_ISREG(seen.st_mode))
        std::remove(out_path);
    // The summary goes to the standard error, which keeps it out of the data when OUT is the
    // standard output.
    if (!failed)
        std::fprintf(stderr, "datagen convert: %lld positions from %s (%s) to %s (%s)\n", count,
                     in_path, binary ? "binary" : "text", shown(out_path),
                     binary ? "text" : "binary");
    return failed ? 1 : 0;
}

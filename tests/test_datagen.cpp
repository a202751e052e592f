// The data generator's records (datagen/records.h): a line and a record hold the same, both
// ways, on the generator's own lines and on the positions of games; the bytes of a record as
// the trainer reads them; lines and records that cannot be kept are refused.
#include <gtest/gtest.h>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>
#include "core/move.h"
#include "core/position.h"
#include "datagen/records.h"
#include "front/setup.h"
#include "movegen/gen.h"
#include "tools/train_net.h"

namespace {

std::vector<std::string> sample_lines() {
    std::ifstream            in(VAROX_TEST_DATA "/datagen_sample.txt");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The line that a record read from `line` gives back, through its bytes.
std::string through_record(const std::string& line) {
    DataRecord record{};
    if (const char* why = record_from_line(line.c_str(), record))
        return std::string("refused: ") + why;
    unsigned char bytes[DATA_RECORD_BYTES];
    write_record(record, bytes);
    DataRecord back{};
    if (const char* why = read_record(bytes, back))
        return std::string("record refused: ") + why;
    char      text[DATA_LINE_SIZE];
    const int length = line_of_record(back, text);
    return std::string(text, std::size_t(length));
}

} // namespace

// Lines that `varox2 datagen` wrote (a real sample: every castling right, en passant squares
// of both sides, long halfmove clocks, late move numbers, mate-near scores, each result).
TEST(DatagenRecords, GeneratorLinesComeBackTheSame) {
    const std::vector<std::string> lines = sample_lines();
    ASSERT_GE(lines.size(), 100u);
    for (const std::string& line : lines) {
        SCOPED_TRACE(line);
        EXPECT_EQ(through_record(line), line + "\n");
    }
}

// Every position of random games, written as the generator writes it (write_fen), comes back
// the same: castling rights lost one by one, en passant squares, promotions.
TEST(DatagenRecords, PositionsOfGamesComeBackTheSame) {
    std::mt19937 random(7);
    int          en_passant = 0;
    for (int game = 0; game < 20; ++game) {
        SCOPED_TRACE(game);
        set_position(START_FEN);
        gen_root_moves();
        for (int ply = 0; ply < 300 && root_move_count > 0 && fifty[0] < 100; ++ply) {
            make_move(0, root_moves[random() % unsigned(root_move_count)].move);
            castle_rights[0] = castle_rights[1];
            ep_square[0]     = ep_square[1];
            fifty[0]         = fifty[1];
            gen_root_moves();
            char fen[FEN_SIZE];
            write_fen(fen, 1 + ply / 2);
            en_passant += ep_square[0] != 0;
            const std::string line = std::string(fen) + " | -123 | 0.5";
            ASSERT_EQ(through_record(line), line + "\n");
        }
    }
    EXPECT_GT(en_passant, 0);
}

// The bytes of a record, as a reader of the binary files sees them, and the first 28 as
// varox-train's packed positions have them.
TEST(DatagenRecords, BytesAsTheFormatLaysThemOut) {
    struct Case {
        const char*   line;
        unsigned char bytes[DATA_RECORD_BYTES];
    } cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 | -7 | 0.5",
         {0xff, 0xff, 0,    0,    0,    0,    0xff, 0xff, // a1-h2, a7-h8
          0x36, 0x75, 0x52, 0x63, 0x11, 0x11, 0x11, 0x11, // RNBQKBNR, PPPPPPPP
          0x99, 0x99, 0x99, 0x99, 0xbe, 0xfd, 0xda, 0xeb, // pppppppp, rnbqkbnr
          0xf9, 0xff, 1,    0,    0x0f, 0,    1,    0}},  // -7, drawn, White, KQkq
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 300 | 20 | 1.0",
         {0x10, 0,    0, 0, 0x18, 0, 0,    0x10,                         // e1, d5 e5, e8
          0x92, 0xa1, 0, 0, 0,    0, 0,    0,    0, 0, 0, 0, 0, 0, 0, 0, // K p, P k
          20,   0,    2, 0, 0x40, 0, 0x2c, 0x01}},                       // won, en passant d
        {"4k3/8/8/8/3Pp3/8/8/4K3 b - d3 99 2 | 300 | 0.0",
         {0x10, 0,    0, 0x18, 0,    0,  0, 0x10,                         // e1, d4 e4, e8
          0x12, 0xa9, 0, 0,    0,    0,  0, 0,    0, 0, 0, 0, 0, 0, 0, 0, // K P, p k
          0x2c, 0x01, 0, 8,    0x40, 99, 2, 0}},                          // lost, Black to move
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        DataRecord record{};
        ASSERT_EQ(record_from_line(c.line, record), nullptr);
        unsigned char bytes[DATA_RECORD_BYTES];
        write_record(record, bytes);
        EXPECT_EQ(0, std::memcmp(bytes, c.bytes, DATA_RECORD_BYTES));
        const train::PackedPosition packed = train::parse_position(c.line);
        EXPECT_EQ(0, std::memcmp(bytes, &packed, 28));
    }
    unsigned char head[DATA_HEADER_BYTES];
    write_data_header(head);
    const unsigned char expected[DATA_HEADER_BYTES] = {'V', 'X', 'D', 'G', 1, 0, 0, 0,
                                                       32,  0,   0,   0,   0, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(head, expected, DATA_HEADER_BYTES));
}

// A line the record cannot hold exactly is refused with its reason.
TEST(DatagenRecords, RefusesLinesItCannotKeep) {
    struct Case {
        const char* line;
        const char* reason; // a part of it
    } cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 256 1 | 0 | 0.5", "halfmove"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 65536 | 0 | 0.5", "move number"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 | 32768 | 0.5", "score"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 | 12.5 | 0.5", "FEN | score"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 | 0 | 1", "result"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 | 0 | 0.5 ", "result"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 | 0", "FEN | score"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "FEN | score"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/8 w KQkq - 0 1 | 0 | 0.5", "8 ranks"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP w KQkq - 0 1 | 0 | 0.5", "8 ranks"},
        {"rnbqkbnr/ppppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 | 0 | 0.5", "8 ranks"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKB5 w KQkq - 0 1 | 0 | 0.5", "8 ranks"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQQBNR w KQkq - 0 1 | 0 | 0.5", "king"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1 | 0 | 0.5", "side"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha - 0 1 | 0 | 0.5", "castling"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e3 0 1 | 0 | 0.5", "en passant"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 | 0 | 0.5", "move number"},
        {"", "8 ranks"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        DataRecord  record{};
        const char* why = record_from_line(c.line, record);
        ASSERT_NE(why, nullptr);
        EXPECT_NE(std::strstr(why, c.reason), nullptr) << why;
    }
    // What a record holds but writes in another way: the converter refuses such a line.
    for (const char* line : {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w QK - 0 1 | 0 | 0.5",
                             "rnbqkbnr/pppppppp/44/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1 | 0 | 0.5",
                             "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 00 1 | 0 | 0.5",
                             "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1 | -0 | 0.5"}) {
        SCOPED_TRACE(line);
        EXPECT_NE(through_record(line), std::string(line) + "\n");
    }
}

// A damaged record is refused with its reason: a reader never takes more men, codes or values
// than a record can hold.
TEST(DatagenRecords, RefusesDamagedRecords) {
    struct Case {
        int           at;
        unsigned char value;
        const char*   reason;
    } cases[] = {
        {2, 0xff, "more than 32 men"}, // a3-h3 filled: 40 men
        {8, 0x34, "unknown man"},      // a1: code 4
        {8, 0x80, "unknown man"},      // a1: code 0
        {22, 0xdb, "king"},            // e8: a knight, no black king
        {12, 0x12, "king"},            // b2: a second white king
        {26, 3, "result"},
        {27, 1, "side"},
        {28, 0x9f, "en passant"},
    };
    DataRecord start{};
    ASSERT_EQ(record_from_line("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 | 0 | 0.5",
                               start),
              nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        unsigned char bytes[DATA_RECORD_BYTES];
        write_record(start, bytes);
        bytes[c.at] = c.value;
        DataRecord  record{};
        const char* why = read_record(bytes, record);
        ASSERT_NE(why, nullptr);
        EXPECT_NE(std::strstr(why, c.reason), nullptr) << why;
    }
    // Fewer men than codes: a code past the last man.
    unsigned char bytes[DATA_RECORD_BYTES];
    write_record(start, bytes);
    bytes[7] = 0x7f; // h8 empty, its rook's code left behind
    DataRecord  record{};
    const char* why = read_record(bytes, record);
    ASSERT_NE(why, nullptr);
    EXPECT_NE(std::strstr(why, "beyond"), nullptr) << why;
}

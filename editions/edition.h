// The settings that tell the three programs apart; each program links one settings file.
#pragma once
#include "core/types.h"

struct Engine; // seam/engine.h

struct Edition {
    const char* name;          // name-and-version text of the banner and "feature myname"
    bool        has_help;      // "help" is in the command table
    bool        time_in_ms;    // thinking lines give milliseconds instead of centiseconds
    Move (*book_move)();       // the opening book, or nullptr for an edition without one
    bool          mate_stop;   // the driver stops once it has found a mate
    bool          random_keys; // Zobrist keys drawn from rand at start-up instead of compiled in
    const Engine* engine;      // the search the program plays with
    int           bench_depth; // the depth of the bench whose node count is the signature
    // The data generator, "PROGRAM datagen ..." (datagen/datagen.h), or nullptr.
    int (*datagen)(int argc, char** argv);
    // A FEN's placement field must name 8 ranks of 8 squares each. Without it a field of fewer
    // or more ranks, or of shorter or longer ones, is read as far as it places men on the
    // board, and only a man off the board is refused.
    bool whole_ranks;
};

extern const Edition edition;

// varox 2's data generator: games against itself from random openings, written out as labelled
// positions for tuning its evaluation and training a network.
#pragma once

// `varox2 datagen NAME VALUE ...` with the words after "datagen"; returns the exit status.
// Names: games (default: until interrupted), nodes (per move, default 4000), plies (random
// opening plies, 0 to 100, default 8), threads (1 to 1024, default 1), seed (default 1), hash
// (megabytes of each thread's table, 1 to 65536, default 16), network (1: the network
// evaluates, the default; 0 the hand-written terms), format (binary, the default for a new
// file, or text: datagen/records.h), output (the file the positions are added to; required).
// A value beyond its bounds is refused. `varox2 datagen convert IN OUT` converts a file between
// the two formats (convert_data of datagen/records.h).
// The status: 0 when the games are written, 130 when a signal (SIGINT, SIGTERM) stopped the
// run, 1 when a write failed, 2 for a refused setting or a run that the memory or the threads
// are not there for.
int run_datagen(int argc, char** argv);

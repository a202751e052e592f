// varox 2's data generator: games against itself from random openings, written out as labelled
// positions for tuning its evaluation and training a network.
#pragma once

// `varox2 datagen NAME VALUE ...` with the words after "datagen"; returns the exit status.
// Names: games (default: until interrupted), nodes (per move, default 4000), plies (random
// opening plies, default 8), threads (default 1), seed (default 1), hash (megabytes shared by
// the threads, default 16), network (1: the network evaluates, 0 the hand-written terms; default
// 0), output (the file the positions are added to; required). `varox2 datagen convert IN OUT`
// converts a file between the text lines and binary records (convert_data of
// datagen/records.h).
int run_datagen(int argc, char** argv);

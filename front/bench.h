// The bench: fixed-depth searches of a fixed list of positions by the program's engine, shared
// by varox-bench, the UCI programs' "bench" and the signature test, so that all count exactly
// the same searches (set up with set_fixed_depth_search).
#pragma once
#include <cstdint>

// The positions, as FEN texts.
extern const char* const bench_positions[];
extern const int         bench_position_count;

// Searches each bench position with the settings in force and prints a line for each;
// returns the summed node count, or -1 after a position that set_position refused.
std::int64_t search_bench_positions();

struct BenchRun {
    std::int64_t nodes; // the signature; -1 after a refused position
    std::int64_t ms;    // the searches alone, at least 1
    std::int64_t nodes_per_second() const { return nodes * 1000 / ms; }
};

// Starts the engine with a table of `megabytes` and times the bench's searches to `depth`.
BenchRun run_bench(int depth, int megabytes);

// varox 2's transposition table: an object that the search threads using it share. The engine
// (searcher2/engine.cpp) owns the one its threads search with, and each thread of the data
// generator owns one of its own; a Worker (searcher2/worker.h) points at the table it uses.
// Written only here: the entries by store() (called by the search, searcher2/search.cpp), the
// size by resize() and the generation by new_search() and clear(), called by the owner between
// searches (new_search() by the main thread of a search, as it starts).
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include "core/types.h"

namespace varox2 {

enum : int { BOUND_NONE = 0, BOUND_UPPER = 1, BOUND_LOWER = 2, BOUND_EXACT = 3 };

// The static evaluation of an entry that has none (a node in check).
inline constexpr int NO_EVAL = -32768;

// Scores from this bound up (and from its negation down) count from the node they belong to:
// mates and the endgame tables' results (searcher2/syzygy.h, whose band begins here). The table
// keeps them as distances from the node it stores.
inline constexpr int DISTANCE_BOUND = MATE_BOUND - 1 - MAX_LINE;

struct TTHit {
    Move move16; // the from, to and promotion fields (move_text_fields) of the best move, or 0
    int  score;  // corrected for the ply; mates count from the probing node
    int  eval;   // the node's static evaluation, or NO_EVAL
    int  depth;
    int  bound;
};

class TranspositionTable {
  public:
    TranspositionTable() = default;
    ~TranspositionTable();
    TranspositionTable(const TranspositionTable&)            = delete;
    TranspositionTable& operator=(const TranspositionTable&) = delete;

    // Takes the pages of a table of `mb` megabytes (at least 1) and wipes it; returns the
    // megabytes got. A size the system cannot give is refused, and the table in use is kept:
    // then the megabytes of that table are returned (0 when there was none).
    int resize(int mb);
    // Every entry forgotten.
    void clear();
    // Part `part` of `parts` of the entries forgotten: the threads of the engine clear a large
    // table together (clear_generation() then starts the table's ages afresh, once).
    void clear_part(int part, int parts);
    void clear_generation();
    // The megabytes of the table in use.
    int megabytes() const { return int(mapped_bytes >> 20); }
    // A search starts: entries written from now on are the newest.
    void new_search();
    // Looks up the current position (hash_key); false when the table has no entry for it.
    bool probe(int ply, TTHit& hit);
    // Writes a result for the current position. A move of 0 keeps the entry's move.
    void store(int ply, Move move, int score, int eval, int depth, int bound);
    // Starts loading the bucket of a position about to be reached.
    void prefetch(HashKey key) const { __builtin_prefetch(&bucket_of(key)); }
    // Entries per thousand written by the current search, from a sample.
    int hashfull() const;

  private:
    // An entry keeps key ^ data in place of the key: a reader that meets half of one write and
    // half of another (search threads share the table, with no lock) finds a key that matches
    // nothing, so a torn entry reads as a miss. Each word is read and written whole (relaxed
    // atomics: plain moves on the machine).
    struct Entry {
        std::atomic<std::uint64_t> check; // hash_key ^ data
        std::atomic<std::uint64_t> data;  // move 0-15, score 16-31, eval 32-47, depth 48-55,
                                          // bound 56-57, generation 58-63

        std::uint64_t read_data() const { return data.load(std::memory_order_relaxed); }
        std::uint64_t read_key(std::uint64_t d) const {
            return check.load(std::memory_order_relaxed) ^ d;
        }
        void write(HashKey key, std::uint64_t d) {
            data.store(d, std::memory_order_relaxed);
            check.store(key ^ d, std::memory_order_relaxed);
        }
    };
    static constexpr int BUCKET_ENTRIES = 4;
    struct alignas(64) Bucket {
        Entry entry[BUCKET_ENTRIES];
    };
    static_assert(sizeof(Bucket) == 64);

    // The bucket of a key: the key's high bits scaled to the bucket count, so that any count
    // works and the low bits stay free for the entry check.
    Bucket& bucket_of(HashKey key) const {
        return table[(unsigned __int128)key * bucket_count >> 64];
    }
    std::uint64_t current_generation() const { return generation.load(std::memory_order_relaxed); }
    std::uint64_t age(std::uint64_t data) const;
    std::uint64_t pack(Move move16, int score, int eval, int depth, int bound) const;

    Bucket*       table        = nullptr;
    std::uint64_t bucket_count = 0;
    std::size_t   mapped_bytes = 0;
    // Written between searches by the owner or the main thread; the searches' threads read it.
    std::atomic<std::uint64_t> generation = 0;
};

} // namespace varox2

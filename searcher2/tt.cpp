// varox 2's transposition table: buckets of four entries on one cache line, each entry
// checked against the whole key.
#include "searcher2/tt.h"
#include <sys/mman.h>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include "core/memory.h"
#include "core/position.h"

namespace varox2 {

namespace {

static_assert(std::atomic<std::uint64_t>::is_always_lock_free);

constexpr int           GENERATION_SHIFT = 58;
constexpr std::uint64_t GENERATIONS      = 64;
// Search depths from DEPTH_OFFSET below 0 up fit the 8-bit field; quiescence stores 0.
constexpr int DEPTH_OFFSET = 1;
// A stored result counts for less by this many plies for every search it is older.
constexpr int AGE_WEIGHT = 8;

int stored_depth(std::uint64_t data) {
    return int(data >> 48 & 0xFF) - DEPTH_OFFSET;
}
int stored_bound(std::uint64_t data) {
    return int(data >> 56 & 3);
}

// The memory the system can give now, in bytes (what /proc/meminfo calls available); the
// most a size_t holds when that cannot be read.
std::size_t available_memory() {
    std::FILE* const meminfo = std::fopen("/proc/meminfo", "r");
    if (!meminfo)
        return SIZE_MAX;
    char               line[128];
    unsigned long long kilobytes = 0;
    bool               found     = false;
    while (!found && std::fgets(line, sizeof line, meminfo))
        found = std::sscanf(line, "MemAvailable: %llu kB", &kilobytes) == 1;
    std::fclose(meminfo);
    return found ? std::size_t(kilobytes) << 10 : SIZE_MAX;
}

// What the rest of the program and the system keep beside the table.
constexpr std::size_t SPARE_BYTES = std::size_t(256) << 20;

} // namespace

std::uint64_t TranspositionTable::pack(Move move16, int score, int eval, int depth,
                                       int bound) const {
    return std::uint64_t(move16 & 0xFFFF) | std::uint64_t(std::uint16_t(score)) << 16 |
           std::uint64_t(std::uint16_t(eval)) << 32 |
           std::uint64_t((depth + DEPTH_OFFSET) & 0xFF) << 48 | std::uint64_t(bound) << 56 |
           current_generation() << GENERATION_SHIFT;
}

std::uint64_t TranspositionTable::age(std::uint64_t data) const {
    return (current_generation() - (data >> GENERATION_SHIFT)) & (GENERATIONS - 1);
}

TranspositionTable::~TranspositionTable() {
    if (table)
        munmap(table, mapped_bytes);
}

int TranspositionTable::resize(int mb) {
    if (mb < 1)
        mb = 1;
    const std::size_t bytes     = std::size_t(mb) << 20;
    const std::size_t available = available_memory();
    const std::size_t in_use    = table ? mapped_bytes : 0;
    // A table the system cannot back would end the program when its pages are touched.
    if (table && (available < SPARE_BYTES || bytes > available - SPARE_BYTES + in_use))
        return megabytes();
    Bucket* fresh = nullptr;
    if (bytes + SPARE_BYTES <= available)
        fresh = static_cast<Bucket*>(map_huge_aligned(bytes)); // while the old table stands
    if (!fresh && table) {
        munmap(table, mapped_bytes);
        table = nullptr;
        fresh = static_cast<Bucket*>(map_huge_aligned(bytes));
        if (!fresh) {
            fresh = static_cast<Bucket*>(map_huge_aligned(in_use));
            if (!fresh)
                return 0;
            mb = int(in_use >> 20);
        }
    } else if (!fresh) {
        return 0;
    }
    if (table)
        munmap(table, mapped_bytes);
    table        = fresh;
    mapped_bytes = std::size_t(mb) << 20;
    bucket_count = mapped_bytes / sizeof(Bucket);
    generation.store(0, std::memory_order_relaxed);
    return mb;
}

void TranspositionTable::clear() {
    clear_part(0, 1);
    clear_generation();
}

void TranspositionTable::clear_part(int part, int parts) {
    if (!table)
        return;
    const std::uint64_t first = bucket_count * std::uint64_t(part) / std::uint64_t(parts);
    const std::uint64_t last  = bucket_count * std::uint64_t(part + 1) / std::uint64_t(parts);
    std::memset(static_cast<void*>(table + first), 0, (last - first) * sizeof(Bucket));
}

void TranspositionTable::clear_generation() {
    generation.store(0, std::memory_order_relaxed);
}

void TranspositionTable::new_search() {
    generation.store((current_generation() + 1) & (GENERATIONS - 1), std::memory_order_relaxed);
}

bool TranspositionTable::probe(int ply, TTHit& hit) {
    Bucket& b = bucket_of(hash_key);
    for (Entry& e : b.entry) {
        const std::uint64_t data = e.read_data();
        if (e.read_key(data) != hash_key || stored_bound(data) == BOUND_NONE)
            continue;
        // Found: it belongs to this search from now on (written only when it did not yet,
        // to keep the line clean in the cache).
        if (age(data))
            e.write(hash_key, (data & ~(~std::uint64_t(0) << GENERATION_SHIFT)) |
                                  current_generation() << GENERATION_SHIFT);

        int score = std::int16_t(data >> 16);
        if (score >= DISTANCE_BOUND)
            score -= ply;
        else if (score <= -DISTANCE_BOUND)
            score += ply;
        hit.move16 = Move(data & 0xFFFF);
        hit.score  = score;
        hit.eval   = std::int16_t(data >> 32);
        hit.depth  = stored_depth(data);
        hit.bound  = stored_bound(data);
        return true;
    }
    return false;
}

void TranspositionTable::store(int ply, Move move, int score, int eval, int depth, int bound) {
    // Mates and the endgame tables' results are kept as distances from this node, so that
    // another path finds them right.
    if (score >= DISTANCE_BOUND)
        score += ply;
    else if (score <= -DISTANCE_BOUND)
        score -= ply;

    Bucket& b      = bucket_of(hash_key);
    Entry*  target = nullptr;
    for (Entry& e : b.entry) {
        const std::uint64_t data = e.read_data();
        if (e.read_key(data) == hash_key && stored_bound(data) != BOUND_NONE) {
            target = &e;
            break;
        }
    }
    if (target) {
        const std::uint64_t old = target->read_data();
        // A deeper result of the same position stays, unless this one is exact.
        if (bound != BOUND_EXACT && depth + 4 <= stored_depth(old) && age(old) == 0)
            return;
        if (!move)
            move = Move(old & 0xFFFF);
    } else {
        // Replace the entry worth least: shallow, or left over from earlier searches.
        target    = &b.entry[0];
        int worst = INT32_MAX;
        for (Entry& e : b.entry) {
            const std::uint64_t data  = e.read_data();
            const int           worth = stored_bound(data) == BOUND_NONE
                                            ? -1000
                                            : stored_depth(data) - AGE_WEIGHT * int(age(data));
            if (worth < worst) {
                worst  = worth;
                target = &e;
            }
        }
    }
    target->write(hash_key, pack(move_text_fields(move), score, eval, depth, bound));
}

int TranspositionTable::hashfull() const {
    int                 used   = 0;
    constexpr int       SAMPLE = 1000 / BUCKET_ENTRIES;
    const std::uint64_t n      = bucket_count < SAMPLE ? bucket_count : SAMPLE;
    for (std::uint64_t i = 0; i < n; ++i)
        for (const Entry& e : table[i].entry) {
            const std::uint64_t data = e.read_data();
            used += stored_bound(data) != BOUND_NONE && age(data) == 0;
        }
    return n ? int(used * 1000 / (n * BUCKET_ENTRIES)) : 0;
}

} // namespace varox2

// Transposition table: two-entry buckets, depth-preferred slot 0 and always-replace slot 1.
#include "searcher/tt.h"
#include <cstdlib>
#include <cstring>
#include "core/position.h"
#include "searcher/order.h"
#include "searcher/search.h"

namespace {

constexpr std::uint64_t OLD_BIT   = std::uint64_t(1) << 60;
constexpr std::uint64_t MOVE_MASK = 0x0FFFFFFF;

// The bucket every position shares when no memory could be had.
TTEntry       static_bucket[2];
TTEntry*      table       = static_bucket;
std::uint64_t entry_count = 0; // 0 for the static bucket
std::uint32_t index_mask  = 0; // even index of a bucket

TTEntry* bucket() {
    return table + (std::uint32_t(hash_key) & index_mask);
}

int stored_depth(std::uint64_t data) {
    return int(data >> 20 & 0xFFF);
}
Move stored_move(std::uint64_t data) {
    return Move(data >> 32 & MOVE_MASK);
}

void clear_killers() {
    std::memset(killer, 0, sizeof killer);
}

} // namespace

int tt_init(int megabytes) {
    castle_ep_key[0] = 0;
    for (int i = 1; i < 48; ++i)
        castle_ep_key[i] = zobrist[ESQ][i];
    side_key = zobrist[ESQ][48];

    tt_free();
    for (; megabytes >= 2; --megabytes) {
        const std::uint64_t target = std::uint64_t(megabytes) * 32768;
        std::uint64_t       count  = 65536;
        while (count <= target)
            count *= 2;
        // Buckets of 32 bytes never straddle a cache line.
        void* memory = std::aligned_alloc(64, count * sizeof(TTEntry));
        if (memory) {
            table       = static_cast<TTEntry*>(memory);
            entry_count = count;
            index_mask  = std::uint32_t(count - 1) & ~1u;
            break;
        }
    }
    tt_clear();
    return int(entry_count * sizeof(TTEntry) / 1048576);
}

void tt_free() {
    if (table != static_bucket)
        std::free(table);
    table       = static_bucket;
    entry_count = 0;
    index_mask  = 0;
}

void tt_clear() {
    std::memset(table, 0, (entry_count ? entry_count : 2) * sizeof(TTEntry));
    std::memset(history_table, 0, sizeof history_table);
    clear_killers();
}

void tt_age() {
    const std::uint64_t count = entry_count ? entry_count : 2;
    for (std::uint64_t i = 0; i < count; ++i)
        table[i].data |= OLD_BIT;
    for (auto& side : history_table)
        for (std::uint32_t& counter : side)
            counter >>= 8;
    clear_killers();
}

void tt_store(Move move, int ply, int depth, int bound, int score) {
    // Mates are kept as distances from this node, so that another path finds them right.
    if (score > MATE_BOUND)
        score += ply;
    else if (score < -MATE_BOUND)
        score -= ply;

    TTEntry* const b      = bucket();
    TTEntry*       target = b;
    if (b[0].key == hash_key) {
        if (!move)
            move = stored_move(b[0].data);
    } else if ((b[0].data & OLD_BIT) || depth >= stored_depth(b[0].data)) {
        if (!move && b[1].key == hash_key)
            move = stored_move(b[1].data);
        b[1] = b[0];
    } else {
        target = b + 1;
    }
    if (depth < 0)
        depth = 0;
    target->key  = hash_key;
    target->data = std::uint64_t(bound) | std::uint64_t(score + 65536) << 3 |
                   std::uint64_t(depth) << 20 | std::uint64_t(move & MOVE_MASK) << 32;
}

void tt_prefetch() {
    __builtin_prefetch(bucket());
}

bool tt_probe(int ply, TTProbe& found) {
    TTEntry* e = bucket();
    if (e->key != hash_key && (++e)->key != hash_key)
        return false;
    const std::uint64_t data = e->data;
    e->data                  = data & ~OLD_BIT;

    int score = int(data >> 3 & 0x1FFFF) - 65536;
    if (score > MATE_BOUND)
        score -= ply;
    else if (score < -MATE_BOUND)
        score += ply;
    found.score = score;
    found.depth = stored_depth(data);
    found.bound = int(data & 3);
    found.move  = stored_move(data);
    return true;
}

// Transposition table: two-entry buckets, depth-preferred slot 0 and always-replace slot 1.
#include "searcher/tt.h"
#include <sys/mman.h>
#include <algorithm>
#include <cstring>
#include "core/position.h"
#include "searcher/order.h"

namespace {
// The bucket every position shares when no memory could be had.
TTEntry static_bucket[2];
} // namespace

TTEntry*      tt_table      = static_bucket;
std::uint32_t tt_index_mask = 0;

namespace {

// The top five bits of the data word hold a tag instead of a plain "old" bit, so that
// neither ageing nor clearing has to walk the table. A search ages the table by moving
// now_tag on, a clear by moving both tags on: an entry whose tag is below clear_tag belongs
// to a cleared table and reads as empty; an entry tagged now_tag is current, any other is
// old. Real moves leave bit 27 of the move word clear, so the move field has room for them.
constexpr int           TAG_SHIFT = 59;
constexpr std::uint64_t LAST_TAG  = 31;
constexpr std::uint64_t TAG_MASK  = LAST_TAG << TAG_SHIFT;
constexpr std::uint64_t MOVE_MASK = 0x07FFFFFF;
static_assert(encode_move(63, 63, 7, 15, 15, 7) <= MOVE_MASK);

// Huge pages cover the table with far fewer address-translation entries; the block is
// aligned to them so that the system can use them from the first byte.
constexpr std::size_t HUGE_PAGE = std::size_t(2) << 20;

std::uint64_t entry_count = 0; // 0 for the static bucket
std::uint64_t now_tag     = 0;
std::uint64_t clear_tag   = 0;

TTEntry* bucket() {
    return tt_table + (std::uint32_t(hash_key) & tt_index_mask);
}

std::uint64_t tag_of(std::uint64_t data) {
    return data >> TAG_SHIFT;
}
// Written since the last clear; tags never run ahead of now_tag.
bool is_live(std::uint64_t data) {
    return tag_of(data) >= clear_tag;
}
// An entry as a full wipe would have left it: an empty entry, current until the next ageing.
HashKey key_of(const TTEntry& e) {
    return is_live(e.data) ? e.key : 0;
}
std::uint64_t data_of(const TTEntry& e) {
    return is_live(e.data) ? e.data : clear_tag << TAG_SHIFT;
}

int stored_depth(std::uint64_t data) {
    return int(data >> 20 & 0xFFF);
}
Move stored_move(std::uint64_t data) {
    return Move(data >> 32 & MOVE_MASK);
}

std::uint64_t table_bytes() {
    return (entry_count ? entry_count : 2) * sizeof(TTEntry);
}

// Maps `bytes` of fresh memory on a huge-page boundary; nullptr if the system has none.
TTEntry* map_table(std::size_t bytes) {
    void* const raw = mmap(nullptr, bytes + HUGE_PAGE, PROT_READ | PROT_WRITE,
                           MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    const std::uintptr_t start = std::uintptr_t(raw);
    const std::uintptr_t first = (start + HUGE_PAGE - 1) & ~std::uintptr_t(HUGE_PAGE - 1);
    if (first > start)
        munmap(raw, first - start);
    if (const std::size_t tail = start + HUGE_PAGE - first)
        munmap(reinterpret_cast<void*>(first + bytes), tail);
    // Only advice: without huge pages the table works the same on ordinary ones.
    madvise(reinterpret_cast<void*>(first), bytes, MADV_HUGEPAGE);
    return reinterpret_cast<TTEntry*>(first);
}

// Calls visit(first, end) for the runs of entries whose memory the system has handed out.
// The rest has never been written since the mapping or a wipe, so it is still zero and needs
// no visit; reading it would only make the system hand it out.
template <class Visit> void for_each_resident_run(Visit visit) {
    if (tt_table == static_bucket) {
        visit(tt_table, tt_table + 2);
        return;
    }
    constexpr std::size_t PAGE         = 4096;
    constexpr std::size_t PAGE_ENTRIES = PAGE / sizeof(TTEntry);
    constexpr std::size_t CHUNK_PAGES  = HUGE_PAGE / PAGE;
    const std::size_t     chunk_entries =
        std::min<std::size_t>(entry_count, HUGE_PAGE / sizeof(TTEntry));
    unsigned char resident[CHUNK_PAGES];
    for (std::uint64_t first = 0; first < entry_count; first += chunk_entries) {
        const std::size_t bytes = chunk_entries * sizeof(TTEntry);
        if (mincore(tt_table + first, bytes, resident) != 0) {
            visit(tt_table + first, tt_table + first + chunk_entries);
            continue;
        }
        for (std::size_t page = 0; page < bytes / PAGE; ++page)
            if (resident[page] & 1)
                visit(tt_table + first + page * PAGE_ENTRIES,
                      tt_table + first + (page + 1) * PAGE_ENTRIES);
    }
}

// Every entry back to zero, written in place: giving the pages back would be quicker here but
// would make the search take them from the system again.
void wipe_table() {
    for_each_resident_run([](TTEntry* first, TTEntry* end) {
        std::memset(first, 0, (end - first) * sizeof(TTEntry));
    });
    now_tag   = 0;
    clear_tag = 0;
}

} // namespace

int tt_init(int megabytes) {
    tt_free();
    for (; megabytes >= 2; --megabytes) {
        const std::uint64_t target = std::uint64_t(megabytes) * 32768;
        std::uint64_t       count  = 65536;
        while (count <= target)
            count *= 2;
        if (TTEntry* const memory = map_table(count * sizeof(TTEntry))) {
            tt_table      = memory;
            entry_count   = count;
            tt_index_mask = std::uint32_t(count - 1) & ~1u;
            break;
        }
    }
    // A fresh mapping is already zero: the clear below only resets the tags and the
    // ordering tables.
    now_tag   = 0;
    clear_tag = 0;
    tt_clear();
    return int(entry_count * sizeof(TTEntry) / 1048576);
}

void tt_free() {
    if (tt_table != static_bucket)
        munmap(tt_table, table_bytes());
    tt_table      = static_bucket;
    entry_count   = 0;
    tt_index_mask = 0;
    std::memset(static_bucket, 0, sizeof static_bucket);
    now_tag   = 0;
    clear_tag = 0;
}

void tt_clear() {
    // Every entry now tagged lies below the new clear_tag and reads as empty; once the
    // tags run out, the table is wiped for real.
    if (now_tag == LAST_TAG) {
        wipe_table();
    } else {
        ++now_tag;
        clear_tag = now_tag;
    }
    clear_ordering();
}

void tt_age() {
    if (now_tag == LAST_TAG) {
        // Out of tags: one walk gives every entry of this table tag 0, emptying those of a
        // cleared one, and the count starts again with every entry old.
        for_each_resident_run([](TTEntry* first, TTEntry* end) {
            for (TTEntry* e = first; e < end; ++e)
                *e = TTEntry{key_of(*e), data_of(*e) & ~TAG_MASK};
        });
        now_tag   = 1;
        clear_tag = 0;
    } else {
        ++now_tag;
    }
    age_ordering();
}

void tt_store(Move move, int ply, int depth, int bound, int score) {
    // Mates are kept as distances from this node, so that another path finds them right.
    if (score > MATE_BOUND)
        score += ply;
    else if (score < -MATE_BOUND)
        score -= ply;

    TTEntry* const      b      = bucket();
    TTEntry*            target = b;
    const std::uint64_t data0  = data_of(b[0]);
    if (key_of(b[0]) == hash_key) {
        if (!move)
            move = stored_move(data0);
    } else if (tag_of(data0) != now_tag || depth >= stored_depth(data0)) {
        // An old slot 0, or a shallower one, moves to slot 1, keeping its tag.
        if (!move && key_of(b[1]) == hash_key)
            move = stored_move(data_of(b[1]));
        b[1] = b[0];
    } else {
        target = b + 1;
    }
    if (depth < 0)
        depth = 0;
    target->key  = hash_key;
    target->data = std::uint64_t(bound) | std::uint64_t(score + 65536) << 3 |
                   std::uint64_t(depth) << 20 | std::uint64_t(move & MOVE_MASK) << 32 |
                   now_tag << TAG_SHIFT;
}

bool tt_probe(int ply, TTProbe& found) {
    TTEntry* e = bucket();
    if (key_of(*e) != hash_key && key_of(*++e) != hash_key)
        return false;
    const std::uint64_t data = data_of(*e);
    // Found: the entry counts as current again.
    e->key  = hash_key;
    e->data = (data & ~TAG_MASK) | now_tag << TAG_SHIFT;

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

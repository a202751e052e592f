// Transposition table: two-entry buckets, depth-preferred slot 0 and always-replace slot 1.
#include "searcher/tt.h"
#include <pthread.h>
#include <sys/mman.h>
#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <cstring>
#include "core/memory.h"
#include "core/position.h"
#include "searcher/order.h"

namespace {
// The bucket every position shares when no memory could be had.
TTEntry static_bucket[2];
} // namespace

TTEntry*      tt_table      = static_bucket;
std::uint32_t tt_index_mask = 0;

namespace {

// ---- The data word ------------------------------------------------------------------------
// Each field is `BITS` wide from bit `SHIFT` up; bit 2 is spare. A result's fields are packed
// by make_data and read by the stored_ functions, the tag's bits by data_bits and tag_of.
constexpr int BOUND_SHIFT   = 0;
constexpr int BOUND_BITS    = 2;
constexpr int SCORE_SHIFT   = 3;
constexpr int SCORE_BITS    = 17;
constexpr int DEPTH_SHIFT   = 20;
constexpr int DEPTH_BITS    = 12;
constexpr int MOVE_SHIFT    = 32;
constexpr int MOVE_BITS     = 27;
constexpr int LOW_TAG_SHIFT = 59;
constexpr int LOW_TAG_BITS  = 5;
static_assert(BOUND_SHIFT + BOUND_BITS < SCORE_SHIFT && SCORE_SHIFT + SCORE_BITS == DEPTH_SHIFT &&
              DEPTH_SHIFT + DEPTH_BITS == MOVE_SHIFT && MOVE_SHIFT + MOVE_BITS == LOW_TAG_SHIFT &&
              LOW_TAG_SHIFT + LOW_TAG_BITS == 64);

// Scores are stored plus half the field's range, so that negative ones fit.
constexpr int SCORE_BIAS = 1 << (SCORE_BITS - 1);
static_assert(INFINITE < SCORE_BIAS);

// The mask of a field `bits` wide, moved down to bit 0.
constexpr std::uint64_t field_mask(int bits) {
    return (std::uint64_t(1) << bits) - 1;
}
static_assert(BOUND_EXACT <= int(field_mask(BOUND_BITS)));
static_assert(encode_move(63, 63, 7, 15, 15, 7) <= field_mask(MOVE_BITS));

// A result's data word, untagged.
constexpr std::uint64_t make_data(int bound, int score, int depth, Move move) {
    return std::uint64_t(bound) << BOUND_SHIFT | std::uint64_t(score + SCORE_BIAS) << SCORE_SHIFT |
           std::uint64_t(depth) << DEPTH_SHIFT | (move & field_mask(MOVE_BITS)) << MOVE_SHIFT;
}
constexpr int stored_bound(std::uint64_t data) {
    return int(data >> BOUND_SHIFT & field_mask(BOUND_BITS));
}
constexpr int stored_score(std::uint64_t data) {
    return int(data >> SCORE_SHIFT & field_mask(SCORE_BITS)) - SCORE_BIAS;
}
constexpr int stored_depth(std::uint64_t data) {
    return int(data >> DEPTH_SHIFT & field_mask(DEPTH_BITS));
}
constexpr Move stored_move(std::uint64_t data) {
    return Move(data >> MOVE_SHIFT & field_mask(MOVE_BITS));
}
static_assert(stored_score(make_data(BOUND_UPPER, -INFINITE, 0, 0)) == -INFINITE);

// ---- Tags ---------------------------------------------------------------------------------
// Every entry carries a tag: the number of the search or clear that last wrote or found it.
// A search ages the table by moving now_tag on, a clear by moving both tags on: an entry
// whose tag is below clear_tag belongs to a cleared table and reads as empty; an entry tagged
// now_tag is current, any other is old. So neither ageing nor clearing walks the table.
//
// The tag's low five bits are the top of the data word (real moves leave bit 27 of the move
// word clear, so the move field has room for them). The rest stand in the key in place of the
// bits that the bucket's index gives (bit 1 up to the index mask's top): every result of a
// bucket shares them with each position that maps there, so the rest of the key still tells
// the positions apart. A table of 4 MB has tags for four million searches and clears, the
// largest, of 2 GB, for two thousand million; the single built-in bucket, whose index gives no
// bits, has 32. When they run out, one walk over the table renumbers them (renew_tags);
// tt_make_ready does it long before, at a moment when no clock runs.

// The bit of the key where the tag's rest starts: a bucket's index is even, so its bit 0 is
// the position's own.
constexpr int KEY_TAG_SHIFT = 1;
// The tag's low bits in place in the data word.
constexpr std::uint64_t LOW_TAG_MASK = field_mask(LOW_TAG_BITS) << LOW_TAG_SHIFT;
// The tags that the data word alone can hold: all that the built-in bucket has.
constexpr std::uint64_t DATA_TAGS = std::uint64_t(1) << LOW_TAG_BITS;

// Huge pages (HUGE_PAGE, core/memory.h) cover the table with far fewer address-translation
// entries; the block is aligned to them so that the system can use them from the first byte.
constexpr std::size_t PAGE = 4096;

std::uint64_t entry_count = 0; // 0 for the static bucket
std::uint64_t now_tag     = 0;
std::uint64_t clear_tag   = 0;
std::uint64_t last_tag    = DATA_TAGS - 1; // the highest tag the table can hold
// now_tag as a store writes it: its high bits into the key, its low bits into the data word.
HashKey       now_key_bits  = 0;
std::uint64_t now_data_bits = 0;

TTEntry* bucket() {
    return tt_table + (std::uint32_t(hash_key) & tt_index_mask);
}

HashKey index_bits() {
    return tt_index_mask;
}
HashKey key_bits(std::uint64_t tag) {
    return tag >> LOW_TAG_BITS << KEY_TAG_SHIFT;
}
std::uint64_t data_bits(std::uint64_t tag) {
    return (tag & field_mask(LOW_TAG_BITS)) << LOW_TAG_SHIFT;
}
void set_now_tag(std::uint64_t tag) {
    now_tag       = tag;
    now_key_bits  = key_bits(tag);
    now_data_bits = data_bits(tag);
}

std::uint64_t tag_of(const TTEntry& e) {
    return e.data >> LOW_TAG_SHIFT | (e.key & index_bits()) << (LOW_TAG_BITS - KEY_TAG_SHIFT);
}
// Written since the last clear; tags never run ahead of now_tag.
bool is_live(const TTEntry& e) {
    return tag_of(e) >= clear_tag;
}
// An entry as a full wipe would have left it: an empty entry, current until the next ageing.
std::uint64_t data_of(const TTEntry& e) {
    return is_live(e) ? e.data & ~LOW_TAG_MASK : 0;
}
std::uint64_t view_tag(const TTEntry& e) {
    return is_live(e) ? tag_of(e) : clear_tag;
}
// Whether the entry holds the position of hash_key. A stored result (its bound is never 0)
// keeps the position's key but for the index bits, which it shares with hash_key; an empty or
// cleared entry stands for key 0, as in a table that was wiped for real.
bool holds_position(const TTEntry& e) {
    if (!is_live(e) || !stored_bound(e.data))
        return hash_key == 0;
    return ((e.key ^ hash_key) & ~index_bits()) == 0;
}
// Writes a result for hash_key, tagged current.
void write_entry(TTEntry& e, std::uint64_t data) {
    e.key  = (hash_key & ~index_bits()) | now_key_bits;
    e.data = data | now_data_bits;
}

std::uint64_t table_bytes() {
    return (entry_count ? entry_count : 2) * sizeof(TTEntry);
}

// ---- Taking the pages ---------------------------------------------------------------------
// A fresh mapping has no memory behind it: the system hands out each page when it is first
// written, at a few milliseconds per huge page. A search must not pay that on its clock, so a
// thread of its own takes the whole table as soon as it is mapped, while the engine goes on
// with its start-up and its interface's handshake. It only asks the system for pages and never
// changes a byte, so the table may be used meanwhile; tt_make_ready waits for it.

pthread_t         pager;
bool              pager_running = false;
std::atomic<bool> stop_paging{false};
char*             paging_first = nullptr;
std::size_t       paging_bytes = 0;

// Between two looks at stop_paging, so that a new size or the exit need not wait for a
// whole table.
constexpr std::size_t PAGING_STEP = std::size_t(64) << 20;

// Has the system hand out the pages of [first, first + bytes); false when it has no more.
bool take_pages(char* first, std::size_t bytes) {
#ifdef MADV_POPULATE_WRITE
    for (;;) {
        if (madvise(first, bytes, MADV_POPULATE_WRITE) == 0)
            return true;
        if (errno != EINTR)
            break;
    }
    // Out of memory: the rest comes page by page as the search writes it, as without this.
    if (errno != EINVAL)
        return false;
#endif
    // A kernel without that advice: one write fault per page, by adding 0, which leaves the
    // byte as it is even if the search writes the same place at the same time.
    for (std::size_t offset = 0; offset < bytes; offset += PAGE)
        __atomic_fetch_add(first + offset, 0, __ATOMIC_RELAXED);
    return true;
}

void* run_pager(void*) {
    for (std::size_t done = 0; done < paging_bytes; done += PAGING_STEP)
        if (stop_paging.load(std::memory_order_relaxed) ||
            !take_pages(paging_first + done, std::min(PAGING_STEP, paging_bytes - done)))
            break;
    return nullptr;
}

void start_pager(void* first, std::size_t bytes) {
    paging_first = static_cast<char*>(first);
    paging_bytes = bytes;
    stop_paging.store(false);
    pager_running = pthread_create(&pager, nullptr, run_pager, nullptr) == 0;
    // No thread to be had: the pages are taken now, still before any search.
    if (!pager_running)
        run_pager(nullptr);
}

void wait_for_pages() {
    if (!pager_running)
        return;
    pthread_join(pager, nullptr);
    pager_running = false;
}

// ---- Walks over the table -----------------------------------------------------------------

// Calls visit(first, end) for the runs of entries whose memory the system has handed out.
// The rest has never been written since the mapping or a wipe, so it is still zero and needs
// no visit; reading it would only make the system hand it out.
template <class Visit> void for_each_resident_run(Visit visit) {
    wait_for_pages();
    if (tt_table == static_bucket) {
        visit(tt_table, tt_table + 2);
        return;
    }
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
    set_now_tag(0);
    clear_tag = 0;
}

// Renumbers the tags from 0 without changing what any entry means: current entries get the
// new now_tag, old ones 0, cleared ones become empty entries. Right after a clear every live
// entry is current and so are the empty ones: then all get 0, which is now_tag then.
void renew_tags() {
    const std::uint64_t new_now = clear_tag == now_tag ? 0 : 1;
    for_each_resident_run([new_now](TTEntry* first, TTEntry* end) {
        for (TTEntry* e = first; e < end; ++e) {
            if (!is_live(*e)) {
                *e = TTEntry{0, 0};
                continue;
            }
            const std::uint64_t tag = tag_of(*e) == now_tag ? new_now : 0;
            e->key                  = (e->key & ~index_bits()) | key_bits(tag);
            e->data                 = (e->data & ~LOW_TAG_MASK) | data_bits(tag);
        }
    });
    set_now_tag(new_now);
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
        if (TTEntry* const memory =
                static_cast<TTEntry*>(map_huge_aligned(count * sizeof(TTEntry)))) {
            tt_table      = memory;
            entry_count   = count;
            tt_index_mask = std::uint32_t(count - 1) & ~1u;
            start_pager(memory, count * sizeof(TTEntry));
            break;
        }
    }
    last_tag = (DATA_TAGS << std::popcount(tt_index_mask)) - 1;
    // A fresh mapping is already zero: the clear below only resets the tags and the
    // ordering tables.
    set_now_tag(0);
    clear_tag = 0;
    tt_clear();
    return int(entry_count * sizeof(TTEntry) / 1048576);
}

void tt_free() {
    stop_paging.store(true);
    wait_for_pages();
    if (tt_table != static_bucket)
        munmap(tt_table, table_bytes());
    tt_table      = static_bucket;
    entry_count   = 0;
    tt_index_mask = 0;
    last_tag      = DATA_TAGS - 1;
    std::memset(static_bucket, 0, sizeof static_bucket);
    set_now_tag(0);
    clear_tag = 0;
}

void tt_make_ready() {
    wait_for_pages();
    // Half the tags are plenty for all the clears that may come before the next search.
    if (now_tag > last_tag / 2)
        renew_tags();
}

void tt_limit_tags(std::uint64_t count) {
    const std::uint64_t natural = (DATA_TAGS << std::popcount(tt_index_mask)) - 1;
    last_tag                    = std::min(natural, count - 1);
    if (now_tag > last_tag / 2)
        renew_tags();
}

void tt_clear() {
    // Every entry now tagged lies below the new clear_tag and reads as empty; once the
    // tags run out, the table is wiped for real.
    if (now_tag >= last_tag) {
        wipe_table();
    } else {
        set_now_tag(now_tag + 1);
        clear_tag = now_tag;
    }
    clear_ordering();
}

void tt_age() {
    // Out of tags: renumbered first, then aged as ever.
    if (now_tag >= last_tag)
        renew_tags();
    set_now_tag(now_tag + 1);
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
    if (holds_position(b[0])) {
        if (!move)
            move = stored_move(data0);
    } else if (view_tag(b[0]) != now_tag || depth >= stored_depth(data0)) {
        // An old slot 0, or a shallower one, moves to slot 1, keeping its tag.
        if (!move && holds_position(b[1]))
            move = stored_move(data_of(b[1]));
        b[1] = b[0];
    } else {
        target = b + 1;
    }
    if (depth < 0)
        depth = 0;
    write_entry(*target, make_data(bound, score, depth, move));
}

bool tt_probe(int ply, TTProbe& found) {
    TTEntry* e = bucket();
    if (!holds_position(*e) && !holds_position(*++e))
        return false;
    const std::uint64_t data = data_of(*e);
    // Found: the entry counts as current again.
    write_entry(*e, data);

    int score = stored_score(data);
    if (score > MATE_BOUND)
        score -= ply;
    else if (score < -MATE_BOUND)
        score += ply;
    found.score = score;
    found.depth = stored_depth(data);
    found.bound = stored_bound(data);
    found.move  = stored_move(data);
    return true;
}

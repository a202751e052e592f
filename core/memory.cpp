// Large blocks of memory straight from the system.
#include "core/memory.h"
#include <sys/mman.h>
#include <cstdint>

void* map_huge_aligned(std::size_t bytes) {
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
    // Only advice: without huge pages the block works the same on ordinary ones.
    madvise(reinterpret_cast<void*>(first), bytes, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(first);
}

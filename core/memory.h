// Large blocks of memory straight from the system, for the transposition tables.
#pragma once
#include <cstddef>

// The huge-page size of the system's memory manager on x86-64: 2 MB.
inline constexpr std::size_t HUGE_PAGE = std::size_t(2) << 20;

// Maps `bytes` of fresh, zeroed memory starting on a huge-page boundary, so that the system
// can back it with huge pages from the first byte; nullptr if it has none. Give it back with
// munmap(block, bytes).
void* map_huge_aligned(std::size_t bytes);

// Large blocks of memory straight from the kernel, optionally on huge pages.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t HugePageBytes = size_t(2) << 20;

// Returns zero-filled memory aligned to `alignment`, or null when the system refuses.
// With tryLargePages, a size that is a whole number of huge pages is first asked for
// on reserved huge pages (*gotLarge is then set); failing that, or otherwise, the
// memory is ordinary pages, advised for transparent huge pages when the block is at
// least one huge page.
void* AllocLarge(size_t bytes, size_t alignment, bool tryLargePages, bool* gotLarge);

// Gives back a block from AllocLarge; bytes is the size it was asked for.
void FreeLarge(void* memory, size_t bytes, bool wasLarge);

// Zero-fills [memory, memory + bytes) without copying pages a forked process still
// shares with its parent: whole pages of a block from AllocLarge on ordinary pages go
// back to the kernel, which hands out zero pages on the next touch (whole huge pages in
// a block advised for them, so that none is split); any other page is written only
// when it is not zero already.
void ZeroMemory(void* memory, size_t bytes);

// Bytes of physical memory the process could still take without swapping: the
// kernel's available-memory estimate, lowered to the room left under a cgroup limit.
uint64_t AvailablePhysicalMemory();

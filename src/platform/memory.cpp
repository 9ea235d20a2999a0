#include "platform/memory.h"

#include <sys/mman.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace {

size_t PageBytes() {
  static const size_t page = size_t(sysconf(_SC_PAGESIZE));
  return page;
}

size_t RoundUp(size_t bytes, size_t unit) { return (bytes + unit - 1) / unit * unit; }

// The blocks mapped here privately and anonymously on ordinary pages: only their pages
// may be given back to the kernel to clear them (a file-backed or static page would
// come back with its old contents, a reserved huge page might not come back at all).
// Blocks change only while nothing clears; a block past the last slot is written instead.
struct DroppableBlock {
  uintptr_t start, end;
  bool hugeAdvised;  // dropped only in whole huge pages, so none is split
};
constexpr int DroppableSlots = 32;
DroppableBlock DroppableBlocks[DroppableSlots];

void RememberDroppable(void* memory, size_t bytes, bool hugeAdvised) {
  for (DroppableBlock& b : DroppableBlocks)
    if (b.start == b.end) {
      b = {reinterpret_cast<uintptr_t>(memory), reinterpret_cast<uintptr_t>(memory) + bytes, hugeAdvised};
      return;
    }
}

void ForgetDroppable(void* memory) {
  for (DroppableBlock& b : DroppableBlocks)
    if (b.start == reinterpret_cast<uintptr_t>(memory)) b = {};
}

const DroppableBlock* DroppableHolding(uintptr_t begin, uintptr_t end) {
  for (const DroppableBlock& b : DroppableBlocks)
    if (b.start < b.end && b.start <= begin && end <= b.end) return &b;
  return nullptr;
}

// Compared with a block of zeros by the library's vector comparison, which stops at
// the first byte that differs.
constexpr size_t ZeroBlockBytes = 4096;
const uint8_t ZeroBlock[ZeroBlockBytes] = {};

bool AllZero(const uint8_t* p, size_t n) {
  for (size_t i = 0; i < n; i += ZeroBlockBytes) {
    const size_t step = n - i < ZeroBlockBytes ? n - i : ZeroBlockBytes;
    if (std::memcmp(p + i, ZeroBlock, step) != 0) return false;
  }
  return true;
}

// Zeroes a range page by page, writing only the pages that are not zero already: a
// page a forked process still shares with its parent is read, not copied.
void WriteZeroWhereNot(uint8_t* begin, uint8_t* end) {
  const size_t page = PageBytes();
  while (begin < end) {
    uint8_t* stop = reinterpret_cast<uint8_t*>(RoundUp(reinterpret_cast<uintptr_t>(begin) + 1, page));
    if (stop > end) stop = end;
    if (!AllZero(begin, size_t(stop - begin))) std::memset(begin, 0, size_t(stop - begin));
    begin = stop;
  }
}

void* MapAnonymous(size_t bytes, int extraFlags) {
  void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | extraFlags, -1, 0);
  return p == MAP_FAILED ? nullptr : p;
}

// A mapping of `bytes` whose start is a multiple of `alignment`: map extra and trim both ends.
void* MapAligned(size_t bytes, size_t alignment) {
  if (alignment <= PageBytes()) return MapAnonymous(bytes, 0);
  size_t span = bytes + alignment;
  auto* raw = static_cast<uint8_t*>(MapAnonymous(span, 0));
  if (!raw) return nullptr;
  uintptr_t start = (reinterpret_cast<uintptr_t>(raw) + alignment - 1) & ~(uintptr_t(alignment) - 1);
  auto* aligned = reinterpret_cast<uint8_t*>(start);
  size_t head = size_t(aligned - raw);
  size_t tail = span - head - bytes;
  if (head) munmap(raw, head);
  if (tail) munmap(aligned + bytes, tail);
  return aligned;
}

// First number in a file such as a cgroup limit; false for "max" or a missing file.
bool ReadNumber(const char* path, uint64_t* value) {
  FILE* f = std::fopen(path, "r");
  if (!f) return false;
  unsigned long long v = 0;
  bool ok = std::fscanf(f, "%llu", &v) == 1;
  std::fclose(f);
  if (ok) *value = v;
  return ok;
}

bool MemAvailableFromProc(uint64_t* bytes) {
  FILE* f = std::fopen("/proc/meminfo", "r");
  if (!f) return false;
  char line[256];
  bool found = false;
  while (std::fgets(line, sizeof line, f)) {
    unsigned long long kb;
    if (std::sscanf(line, "MemAvailable: %llu kB", &kb) == 1) {
      *bytes = uint64_t(kb) * 1024;
      found = true;
      break;
    }
  }
  std::fclose(f);
  return found;
}

// Room left under the memory limit of the process's cgroup, if it has one.
bool CgroupRoom(uint64_t* bytes) {
  uint64_t limit, used;
  if (ReadNumber("/sys/fs/cgroup/memory.max", &limit) && ReadNumber("/sys/fs/cgroup/memory.current", &used)) {
    *bytes = limit > used ? limit - used : 0;
    return true;
  }
  if (ReadNumber("/sys/fs/cgroup/memory/memory.limit_in_bytes", &limit) &&
      ReadNumber("/sys/fs/cgroup/memory/memory.usage_in_bytes", &used) && limit < (uint64_t(1) << 60)) {
    *bytes = limit > used ? limit - used : 0;
    return true;
  }
  return false;
}

}  // namespace

void* AllocLarge(size_t bytes, size_t alignment, bool tryLargePages, bool* gotLarge) {
  *gotLarge = false;
  if (bytes == 0) return nullptr;
  if (tryLargePages && bytes % HugePageBytes == 0 && alignment <= HugePageBytes) {
    if (void* p = MapAnonymous(bytes, MAP_HUGETLB)) {
      *gotLarge = true;
      return p;
    }
  }
  // Transparent huge pages cut the page faults of the first touch by 512 and spare
  // TLB misses in the search; the kernel falls back to small pages by itself.
  bool advise = bytes >= HugePageBytes;
  size_t need = advise && alignment < HugePageBytes ? HugePageBytes : alignment;
  void* p = MapAligned(RoundUp(bytes, PageBytes()), need);
  if (p && advise) madvise(p, RoundUp(bytes, PageBytes()), MADV_HUGEPAGE);  // a hint; failure is harmless
  if (p) RememberDroppable(p, RoundUp(bytes, PageBytes()), advise);
  return p;
}

void FreeLarge(void* memory, size_t bytes, bool wasLarge) {
  if (!memory) return;
  ForgetDroppable(memory);
  munmap(memory, RoundUp(bytes, wasLarge ? HugePageBytes : PageBytes()));
}

void ZeroMemory(void* memory, size_t bytes) {
  auto* begin = static_cast<uint8_t*>(memory);
  uint8_t* end = begin + bytes;
  const uintptr_t b = reinterpret_cast<uintptr_t>(begin), e = reinterpret_cast<uintptr_t>(end);
  if (const DroppableBlock* block = DroppableHolding(b, e)) {
    const size_t unit = block->hugeAdvised ? HugePageBytes : PageBytes();
    const uintptr_t dropBegin = RoundUp(b, unit), dropEnd = e / unit * unit;
    if (dropBegin < dropEnd &&
        madvise(reinterpret_cast<void*>(dropBegin), dropEnd - dropBegin, MADV_DONTNEED) == 0) {
      WriteZeroWhereNot(begin, reinterpret_cast<uint8_t*>(dropBegin));
      WriteZeroWhereNot(reinterpret_cast<uint8_t*>(dropEnd), end);
      return;
    }
  }
  WriteZeroWhereNot(begin, end);
}

uint64_t AvailablePhysicalMemory() {
  uint64_t available = 0;
  if (!MemAvailableFromProc(&available)) {
    struct sysinfo info;
    if (sysinfo(&info) == 0) available = uint64_t(info.freeram + info.bufferram) * info.mem_unit;
  }
  uint64_t room;
  if (CgroupRoom(&room) && room < available) available = room;
  return available;
}

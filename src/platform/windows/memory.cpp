#include "platform/memory.h"

#include <windows.h>
// The system's macro of that name would hide the engine's own routine.
#undef ZeroMemory

#include <cstring>

namespace {

// Large pages need the lock-pages privilege in the process token; it is asked for once.
// Without it, or when the system has no large pages, the request is never made.
size_t LargePageBytes() {
  static const size_t bytes = [] {
    HANDLE token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) return size_t(0);
    TOKEN_PRIVILEGES privileges{};
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    bool granted = LookupPrivilegeValueA(nullptr, "SeLockMemoryPrivilege", &privileges.Privileges[0].Luid) &&
                   AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr) &&
                   GetLastError() == ERROR_SUCCESS;  // not ERROR_NOT_ALL_ASSIGNED
    CloseHandle(token);
    return granted ? size_t(GetLargePageMinimum()) : size_t(0);
  }();
  return bytes;
}

size_t AllocationGranularity() {
  static const size_t bytes = [] {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return size_t(info.dwAllocationGranularity);
  }();
  return bytes;
}

// Reserved and committed at a multiple of `alignment`. Blocks start at the allocation
// granularity (64 KB); a larger alignment reserves a span, gives it back and takes the
// aligned part of it, again if another thread took that address in between.
void* CommitAligned(size_t bytes, size_t alignment) {
  if (alignment <= AllocationGranularity())
    return VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  for (int attempt = 0; attempt < 8; ++attempt) {
    void* span = VirtualAlloc(nullptr, bytes + alignment, MEM_RESERVE, PAGE_NOACCESS);
    if (!span) return nullptr;
    const uintptr_t start = (reinterpret_cast<uintptr_t>(span) + alignment - 1) & ~(uintptr_t(alignment) - 1);
    VirtualFree(span, 0, MEM_RELEASE);
    if (void* p = VirtualAlloc(reinterpret_cast<void*>(start), bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE))
      return p;
  }
  return nullptr;
}

}  // namespace

void* AllocLarge(size_t bytes, size_t alignment, bool tryLargePages, bool* gotLarge) {
  *gotLarge = false;
  if (bytes == 0) return nullptr;
  if (tryLargePages) {
    const size_t large = LargePageBytes();
    if (large && bytes % large == 0 && alignment <= large) {
      if (void* p = VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT | MEM_LARGE_PAGES, PAGE_READWRITE)) {
        *gotLarge = true;
        return p;
      }
    }
  }
  // Committed memory reads as zero until written.
  return CommitAligned(bytes, alignment);
}

void FreeLarge(void* memory, size_t, bool) {
  if (memory) VirtualFree(memory, 0, MEM_RELEASE);
}

// No process shares pages with a parent here, so there is nothing to spare by reading first.
void ZeroMemory(void* memory, size_t bytes) { std::memset(memory, 0, bytes); }

uint64_t AvailablePhysicalMemory() {
  MEMORYSTATUSEX status;
  status.dwLength = sizeof status;
  if (!GlobalMemoryStatusEx(&status)) return 0;
  return uint64_t(status.ullAvailPhys);
}

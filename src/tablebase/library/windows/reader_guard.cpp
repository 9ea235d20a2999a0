// Windows: a vectored handler sees an access violation or an in-page error (a mapped
// file cut short) first, on the faulting thread's own stack, and jumps back to the
// guarded call. The builtin jump restores registers only, with no unwinding, which is
// what a jump out of that handler needs.
#include "tablebase/library/reader_guard.h"

#include <windows.h>

#include <mutex>

namespace yorvex {

namespace {

struct RecoveryPoint {
  void* jump[5];
  volatile LONG armed = 0;
  void* volatile address = nullptr;
};

thread_local RecoveryPoint Point;
bool Bare = false;

LONG CALLBACK OnFault(EXCEPTION_POINTERS* info) {
  const DWORD code = info->ExceptionRecord->ExceptionCode;
  if (code != EXCEPTION_ACCESS_VIOLATION && code != EXCEPTION_IN_PAGE_ERROR) return EXCEPTION_CONTINUE_SEARCH;
  RecoveryPoint& point = Point;
  if (!point.armed) return EXCEPTION_CONTINUE_SEARCH;
  point.armed = 0;
  const ULONG_PTR* detail = info->ExceptionRecord->ExceptionInformation;
  point.address = info->ExceptionRecord->NumberParameters >= 2 ? reinterpret_cast<void*>(detail[1]) : nullptr;
  __builtin_longjmp(point.jump, 1);
}

void Install() { AddVectoredExceptionHandler(1, OnFault); }

}  // namespace

bool GuardedCall(void (*call)(void*), void* context, uintptr_t* faultAddress) {
  // A pointer the jump back cannot clobber.
  RecoveryPoint* volatile point = &Point;
  if (Bare || point->armed) {
    call(context);
    return true;
  }
  static std::once_flag installed;
  std::call_once(installed, Install);
  if (__builtin_setjmp(point->jump) != 0) {
    *faultAddress = uintptr_t(Point.address);
    return false;
  }
  point->armed = 1;
  call(context);
  point->armed = 0;
  return true;
}

void RunReadersBare() { Bare = true; }

}  // namespace yorvex

#include "frontend/release.h"

#include <atomic>
#include <cstdio>
#include <mutex>

#include "platform/exit_now.h"
#include "platform/held_locks.h"
#include "tables/memory.h"

namespace {
CountedMutex ReleaseLock;
std::atomic<bool> ReleaseInProgress{false};
bool Released = false;
std::mutex ExitLock;
}  // namespace

void ReleaseTables() {
  if (ReleaseInProgress.load()) return;
  std::lock_guard<CountedMutex> guard(ReleaseLock);
  ReleaseInProgress = true;
  if (!Released) {
    ReleaseAllTables();
    Released = true;
  }
  ReleaseInProgress = false;
}

void EndProcess(int status) {
  // Never unlocked: a second caller stays here until the process is gone.
  ExitLock.lock();
  ReleaseTables();
  std::fflush(stdout);
  // Other threads may still be running, so no static destructors.
  ExitNow(status);
}

#include "tablebase/library/reader_guard.h"

#include <setjmp.h>
#include <signal.h>

#include <mutex>

namespace yorvex {

namespace {

struct RecoveryPoint {
  sigjmp_buf jump;
  volatile sig_atomic_t armed = 0;
  void* volatile address = nullptr;
};

thread_local RecoveryPoint Point;
bool Bare = false;

constexpr int Caught[2] = {SIGSEGV, SIGBUS};
struct sigaction Before[2];

void OnFault(int signal, siginfo_t* info, void* context) {
  RecoveryPoint& point = Point;
  if (point.armed) {
    point.armed = 0;
    point.address = info->si_addr;
    siglongjmp(point.jump, 1);
  }
  // Not a reader's fault: handled as if this handler were not there.
  const struct sigaction& before = Before[signal == SIGBUS];
  if ((before.sa_flags & SA_SIGINFO) && before.sa_sigaction) {
    before.sa_sigaction(signal, info, context);
    return;
  }
  if (!(before.sa_flags & SA_SIGINFO) && before.sa_handler != SIG_DFL && before.sa_handler != SIG_IGN) {
    before.sa_handler(signal);
    return;
  }
  // The faulting instruction runs again on return and ends the process as it would have.
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigaction(signal, &fallback, nullptr);
}

void Install() {
  struct sigaction action {};
  action.sa_sigaction = OnFault;
  // Not deferred: the jump out of the handler then leaves the thread's mask as it was,
  // so the recovery point need not save it, which keeps it cheap.
  action.sa_flags = SA_SIGINFO | SA_NODEFER;
  sigemptyset(&action.sa_mask);
  for (int i = 0; i < 2; ++i) sigaction(Caught[i], &action, &Before[i]);
}

}  // namespace

bool GuardedCall(void (*call)(void*), void* context, uintptr_t* faultAddress) {
  // The thread's point is looked up once (in a loaded library each lookup is a call),
  // through a pointer the jump back cannot clobber.
  RecoveryPoint* volatile point = &Point;
  if (Bare || point->armed) {
    call(context);
    return true;
  }
  static std::once_flag installed;
  std::call_once(installed, Install);
  if (sigsetjmp(point->jump, 0) != 0) {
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

#include "platform/exit_now.h"

#include <windows.h>

// The C library's _exit goes through ExitProcess, which runs the thread library's
// detach code and hangs there when another thread waits on a lock: the process is
// ended from outside instead, as _exit does elsewhere.
void ExitNow(int status) {
  TerminateProcess(GetCurrentProcess(), UINT(status));
  ExitProcess(UINT(status));
}

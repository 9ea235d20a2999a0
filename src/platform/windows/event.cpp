/*
 * Wraps a kernel event that one successful wait resets, so several Sets before a wait release only
 * one.
 */
#include "platform/event.h"

#include <windows.h>

struct AutoResetEvent::State {
  HANDLE handle;
};

AutoResetEvent::AutoResetEvent() : state_(new State{CreateEventW(nullptr, FALSE, FALSE, nullptr)}) {}

AutoResetEvent::~AutoResetEvent() {
  if (state_->handle) CloseHandle(state_->handle);
  delete state_;
}

void AutoResetEvent::Set() { SetEvent(state_->handle); }

void AutoResetEvent::Wait() { WaitForSingleObject(state_->handle, INFINITE); }

bool AutoResetEvent::WaitFor(int milliseconds) {
  // Negative times become 0, a plain test; cast unclamped, -1 would equal INFINITE.
  return WaitForSingleObject(state_->handle, DWORD(milliseconds < 0 ? 0 : milliseconds)) == WAIT_OBJECT_0;
}

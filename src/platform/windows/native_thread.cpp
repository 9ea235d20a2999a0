/*
 * Runs a function on a system thread, with the caller's record carrying its entry, argument and
 * handle from start to join.
 */
#include "platform/native_thread.h"

#include <windows.h>

namespace {

DWORD WINAPI RunEntry(void* record) {
  NativeThread* thread = static_cast<NativeThread*>(record);
  thread->entry(thread->argument);
  return 0;
}

}  // namespace

bool StartNativeThread(NativeThread* thread, size_t stackBytes, void* (*entry)(void*), void* argument) {
  // Set before CreateThread, because the new thread may read both at once.
  thread->entry = entry;
  thread->argument = argument;
  // The size is reserved, not committed: pages are taken as the stack grows.
  HANDLE handle = CreateThread(nullptr, stackBytes, RunEntry, thread, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  thread->running = handle != nullptr;
  thread->handle = reinterpret_cast<uintptr_t>(handle);
  return thread->running;
}

void JoinNativeThread(NativeThread* thread) {
  // After a failed start or an earlier join there is no handle to wait on.
  if (!thread->running) return;
  HANDLE handle = reinterpret_cast<HANDLE>(thread->handle);
  WaitForSingleObject(handle, INFINITE);
  CloseHandle(handle);
  thread->running = false;
}

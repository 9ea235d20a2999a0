/*
 * Starts and joins pthreads, with the running flag linking the two: a failed start leaves it
 * false, so a later join returns at once, as does a second join.
 */
#include "platform/native_thread.h"

#include <pthread.h>

// The handle is stored as a uintptr_t, which must not cut it short.
static_assert(sizeof(pthread_t) <= sizeof(uintptr_t));

bool StartNativeThread(NativeThread* thread, size_t stackBytes, void* (*entry)(void*), void* argument) {
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return false;
  pthread_t handle;
  bool started = pthread_attr_setstacksize(&attributes, stackBytes) == 0 &&
                 pthread_create(&handle, &attributes, entry, argument) == 0;
  pthread_attr_destroy(&attributes);
  if (started) thread->handle = uintptr_t(handle);
  thread->running = started;
  return started;
}

void JoinNativeThread(NativeThread* thread) {
  if (!thread->running) return;
  pthread_join(pthread_t(thread->handle), nullptr);
  thread->running = false;
}

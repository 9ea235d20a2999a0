/*
 * Starts and joins pthreads, with the running flag recording whether a handle is left to join.
 */
#include "smp/native_thread.h"

bool StartNativeThread(NativeThread* thread, size_t stackBytes, void* (*entry)(void*), void* argument) {
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return false;
  bool started = pthread_attr_setstacksize(&attributes, stackBytes) == 0 &&
                 pthread_create(&thread->handle, &attributes, entry, argument) == 0;
  pthread_attr_destroy(&attributes);
  thread->running = started;
  return started;
}

void JoinNativeThread(NativeThread* thread) {
  // A pthread may be joined only once, so a repeated call returns here.
  if (!thread->running) return;
  pthread_join(thread->handle, nullptr);
  thread->running = false;
}

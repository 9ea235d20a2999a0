// Threads with a stack of a chosen size (std::thread cannot set one).
#pragma once

#include <pthread.h>

#include <cstddef>

struct NativeThread {
  pthread_t handle;
  bool running = false;
};

// Starts entry(argument) on a new thread with a stack of stackBytes; false when the
// system refuses, and then nothing runs.
bool StartNativeThread(NativeThread* thread, size_t stackBytes, void* (*entry)(void*), void* argument);
// Waits until the thread has ended.
void JoinNativeThread(NativeThread* thread);

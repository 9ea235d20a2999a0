// Threads with a stack of a chosen size (std::thread cannot set one).
#pragma once

#include <cstddef>
#include <cstdint>

struct NativeThread {
  uintptr_t handle = 0;  // the system's own handle
  bool running = false;
  // What the thread runs, kept here for the systems whose threads take another signature.
  void* (*entry)(void*) = nullptr;
  void* argument = nullptr;
};

// Starts entry(argument) on a new thread with a stack of stackBytes; false when the
// system refuses, and then nothing runs.
bool StartNativeThread(NativeThread* thread, size_t stackBytes, void* (*entry)(void*), void* argument);
// Waits until the thread has ended.
void JoinNativeThread(NativeThread* thread);

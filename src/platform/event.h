// An auto-reset event: Set wakes one waiter, or the next one to wait; setting a set event
// again changes nothing.
#pragma once

class AutoResetEvent {
 public:
  AutoResetEvent();
  ~AutoResetEvent();
  AutoResetEvent(const AutoResetEvent&) = delete;
  AutoResetEvent& operator=(const AutoResetEvent&) = delete;

  void Set();
  void Wait();
  // False when the time ran out first.
  bool WaitFor(int milliseconds);

 private:
  struct State;  // the system's own event, or a lock, a condition and a flag
  State* state_;
};

// The halt: the one exception of the engine. A single-threaded search that must end now
// is left by throwing SearchHaltSignal from the stop operation (HaltSearch), which runs at
// the start of a move before anything is changed, so no search frame needs clean-up. The
// driver (SearchRoot) catches it and takes the root back move by move.
//
// The calls that may therefore unwind instead of returning, in a single-threaded search:
//   HaltSearch and the periodic check (frontend/time_control.h) that calls it;
//   MakeColor<White> (board/make.h), which runs the periodic check every 4096 moves;
//   ReadCommandLine and ExecuteCommand (frontend/command_loop.h), through a stop, quit or
//   ucinewgame read while the search runs.
// With several threads nothing is thrown: the stop only sets flags, and ExecuteCommand
// runs on the timer thread.
//
// The halt must never pass a held lock: debug builds check it at the throw.
#pragma once

#include <cassert>

#include "platform/held_locks.h"

struct SearchHaltSignal {};

[[noreturn]] inline void ThrowSearchHalt() {
  assert(HeldLockCount() == 0 && "the search's halt was thrown while a lock was held");
  throw SearchHaltSignal{};
}

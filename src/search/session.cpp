/*
 * Keeps the limits and phase flags of a search and changes them in small transitions that other
 * threads observe by polling. StartSession loads the limits and clears a stop left by the previous
 * search, BeginSearch clears SearchIdle, and the Enter functions move InputBlocked and
 * SearchActive from phase to phase. EnterIdle sets SearchIdle again, which ends the wait in
 * AwaitIdle.
 */
#include "search/session.h"

#include "platform/clock.h"

SearchLimits Limits;
Relaxed<int64_t> AbsoluteLimit{NoTimeLimit};

// Starts true, so AwaitIdle returns without sleeping when no search has begun.
Relaxed<bool> SearchIdle{true};
Relaxed<bool> SearchActive{false};
Relaxed<bool> InputBlocked{false};
Relaxed<bool> WaiterPresent{false};
Relaxed<bool> HoldingBestMove{false};
Relaxed<bool> NewGamePending{false};
Relaxed<bool> QuitRequested{false};
Relaxed<bool> InputStalled{false};

Relaxed<bool> StopRequested{false};
Relaxed<bool> Pondering{false};
Relaxed<bool> InfiniteSearch{false};
Relaxed<bool> PonderhitSeen{false};
Relaxed<bool> SoftRecheck{false};
Relaxed<int64_t> LastInfoTime{0};
int64_t SearchStartTime = 0;

void StartSession(const SearchLimits& limits) {
  Limits = limits;
  AbsoluteLimit = limits.absoluteLimit;
  StopRequested = false;
  InfiniteSearch = limits.infinite;
  Pondering = limits.ponder;
  SoftRecheck = false;
  LastInfoTime = 0;
}

void BeginSearch() {
  SearchIdle = false;
  InputBlocked = false;
}

void StartSearchClock(int64_t now) {
  SearchStartTime = now;
  PonderhitSeen = false;
}

void EnterPreparing() { InputBlocked = true; }

void EnterIterating() {
  InputBlocked = false;
  SearchActive = true;
}

void EnterFinishing() {
  InputBlocked = true;
  SearchActive = false;
}

void OpenInputForHold() { InputBlocked = false; }
void EnterHolding() { HoldingBestMove = true; }
void LeaveHolding() { HoldingBestMove = false; }
void EnterReporting() { InputBlocked = true; }

void EnterIdle() {
  InputBlocked = false;
  SearchIdle = true;
}

// Pondering and InfiniteSearch are cleared along with the stop, so neither mode outlives it.
void RequestStop() {
  StopRequested = true;
  Pondering = false;
  InfiniteSearch = false;
  InputBlocked = true;
}

void HoldAtLimit() { InputBlocked = true; }

// A hard limit of 5 seconds with a ponderhit after 3 seconds becomes 8 seconds from the search
// start.
void SwitchPonderToClock(int64_t elapsed) {
  PonderhitSeen = true;
  SoftRecheck = true;
  Pondering = false;
  // The hard limit counts from the ponderhit; the soft limits include the pondering time.
  AbsoluteLimit = AbsoluteLimit + elapsed;
}

void ConsumeSoftRecheck() { SoftRecheck = false; }
void NoteInfoTime(int64_t elapsed) { LastInfoTime = elapsed; }

// Drops a new-game request still pending from an earlier command.
void BeginCommand() { NewGamePending = false; }
void EndCommand() { InputBlocked = false; }
void RequestQuit() { QuitRequested = true; }
void StallInput() { InputStalled = true; }
void RequestNewGameAfterSearch() { NewGamePending = true; }

void AwaitIdle() {
  WaiterPresent = true;
  for (int step = 0; !SearchIdle; step++) PollSleep(step);
  WaiterPresent = false;
  InputBlocked = false;
}

void MarkWaiter(bool present) { WaiterPresent = present; }

// While a search is running its input block is left as it is.
void ReopenInputWhenIdle() {
  if (SearchIdle) InputBlocked = false;
}

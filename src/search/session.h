// The search session: the limits of the running search and the phase flags that the
// command loop, the driver, the periodic check and the timer thread share. The flags
// sit here, below the front end, because the search reads and writes them too; each is
// written only through the transitions below (session.cpp), never directly.
//
// The phases of one go, in order, and the transitions between them:
//   Idle        SearchIdle; every command runs when it is read.
//   StartSession: the go command's limits become the session's, the stop and ponder
//   flags start from them; BeginSearch clears SearchIdle.
//   Preparing   InputBlocked; the driver prepares the root (EnterPreparing).
//   Iterating   SearchActive; the root search runs and the periodic check reads input;
//               only the immediate commands act (EnterIterating).
//   Finishing   InputBlocked; the final report (EnterFinishing). A stop or a limit
//               (RequestStop, HoldAtLimit) leads here from Iterating.
//   Holding     HoldingBestMove; a finished ponder or infinite search reads commands
//               until stop or ponderhit (OpenInputForHold, EnterHolding, LeaveHolding).
//   Reporting   InputBlocked; the best-move line (EnterReporting).
//   Idle again  (EnterIdle); then a pending new game and a waiting stop are served.
// Around them: a command ends with EndCommand; a stop or ucinewgame from another thread
// waits with AwaitIdle; the timer thread marks itself a waiter between searches.
#pragma once

#include <cstdint>

#include "board/types.h"
#include "platform/relaxed.h"

constexpr int64_t NoTimeLimit = 0x7FFFFFFFFFFFFFFll;
constexpr int MaxSearchMoves = 255;

// The limits of one search, as ParseGo reads them from the go command and the time
// budget sets them. Times in microseconds from the search start.
struct SearchLimits {
  int64_t absoluteLimit = NoTimeLimit;
  int64_t easyLimit = NoTimeLimit;
  int64_t battleLimit = NoTimeLimit;
  int64_t ordinaryLimit = NoTimeLimit;
  int32_t depthLimit = 255;  // plies
  uint64_t nodeLimit = 0;    // 0: none
  int32_t mateLimit = 0;     // moves; 0: none
  bool infinite = false;
  bool ponder = false;
  uint8_t noClock = 1;       // no wtime or btime for the side to move
  uint8_t searchMoves = 0;   // searchmoves given: searchMoveList holds them, NoMove-ended
  Move searchMoveList[MaxSearchMoves + 1] = {};
};

// The running (or last) search's limits: StartSession copies the go command's record
// here once; the driver, the root searches and the periodic check read it.
extern SearchLimits Limits;
// The hard limit in force: Limits.absoluteLimit, moved by a ponderhit while the search runs.
extern Relaxed<int64_t> AbsoluteLimit;

// Command-loop flags.
extern Relaxed<bool> SearchIdle;
extern Relaxed<bool> SearchActive;
extern Relaxed<bool> InputBlocked;
extern Relaxed<bool> WaiterPresent;
extern Relaxed<bool> HoldingBestMove;
extern Relaxed<bool> NewGamePending;
extern Relaxed<bool> QuitRequested;
extern Relaxed<bool> InputStalled;

// Search-control flags.
extern Relaxed<bool> StopRequested;
extern Relaxed<bool> Pondering;
extern Relaxed<bool> InfiniteSearch;
extern Relaxed<bool> PonderhitSeen;
extern Relaxed<bool> SoftRecheck;
extern Relaxed<int64_t> LastInfoTime;  // written by the timer thread's reports
extern int64_t SearchStartTime;

// The driver's transitions.
void StartSession(const SearchLimits& limits);
void BeginSearch();
void StartSearchClock(int64_t now);
void EnterPreparing();
void EnterIterating();
void EnterFinishing();
void OpenInputForHold();
void EnterHolding();
void LeaveHolding();
void EnterReporting();
void EnterIdle();

// The stop and the ponderhit, from any thread that runs the periodic check or a command.
// RequestStop ends pondering and infinite analysis as well; HoldAtLimit only blocks the
// input of a ponder or infinite search that reached its depth, node or mate limit.
void RequestStop();
void HoldAtLimit();
void SwitchPonderToClock(int64_t elapsed);
void ConsumeSoftRecheck();
void NoteInfoTime(int64_t elapsed);

// The command loop's transitions.
void BeginCommand();
void EndCommand();
void RequestQuit();
void StallInput();
void RequestNewGameAfterSearch();
// Marks a waiter, sleeps in 1 ms steps until the search is idle, then reopens input.
void AwaitIdle();

// The timer thread between searches.
void MarkWaiter(bool present);
void ReopenInputWhenIdle();

// Flags shared by the command loop, the search driver, the periodic check and
// the timer thread, and the limits of the running search. They sit here, below
// the front end, because the search reads and writes them too.
#pragma once

#include <cstdint>

#include "board/types.h"
#include "platform/relaxed.h"

// Command-loop flags.
extern Relaxed<bool> SearchIdle;
extern Relaxed<bool> SearchActive;
extern Relaxed<bool> InputBlocked;
extern Relaxed<bool> WaiterPresent;
extern Relaxed<bool> HoldingBestMove;
extern Relaxed<bool> NewGamePending;
extern Relaxed<bool> QuitRequested;
extern Relaxed<bool> InputStalled;

// Search limits, reset by every go.
constexpr int64_t NoTimeLimit = 0x7FFFFFFFFFFFFFFll;
extern Relaxed<int64_t> AbsoluteLimit;  // moved by a ponderhit while the search runs
extern int64_t EasyLimit;
extern int64_t BattleLimit;
extern int64_t OrdinaryLimit;
extern int32_t DepthLimit;
extern uint64_t NodeLimit;  // 0: none
extern int32_t MateLimit;   // moves; 0: none
extern Relaxed<bool> StopRequested;
extern Relaxed<bool> Pondering;
extern Relaxed<bool> InfiniteSearch;
extern Relaxed<bool> PonderhitSeen;
extern Relaxed<bool> SoftRecheck;
extern uint8_t SearchMoves;
constexpr int MaxSearchMoves = 255;
extern Move SearchMoveList[MaxSearchMoves + 1];
extern uint8_t NoClock;
extern Relaxed<int64_t> LastInfoTime;  // written by the timer thread's reports
extern int64_t SearchStartTime;

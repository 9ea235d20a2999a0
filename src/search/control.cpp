/*
 * Defines the flags and limits shared by the command loop and the search, with the values they
 * hold before any command: idle, not stopped and without limits. Relaxed entries can be polled
 * across threads but order no other memory accesses.
 */
#include "search/control.h"

Relaxed<bool> SearchIdle{true};
Relaxed<bool> SearchActive{false};
Relaxed<bool> InputBlocked{false};
Relaxed<bool> WaiterPresent{false};
Relaxed<bool> HoldingBestMove{false};
Relaxed<bool> NewGamePending{false};
Relaxed<bool> QuitRequested{false};
Relaxed<bool> InputStalled{false};

Relaxed<int64_t> AbsoluteLimit{NoTimeLimit};
int64_t EasyLimit = NoTimeLimit;
int64_t BattleLimit = NoTimeLimit;
int64_t OrdinaryLimit = NoTimeLimit;
int32_t DepthLimit = 255;
uint64_t NodeLimit = 0;
int32_t MateLimit = 0;
Relaxed<bool> StopRequested{false};
Relaxed<bool> Pondering{false};
Relaxed<bool> InfiniteSearch{false};
Relaxed<bool> PonderhitSeen{false};
Relaxed<bool> SoftRecheck{false};
uint8_t SearchMoves = 0;
Move SearchMoveList[MaxSearchMoves + 1];
uint8_t NoClock = 1;
Relaxed<int64_t> LastInfoTime{0};
int64_t SearchStartTime = 0;

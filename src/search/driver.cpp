#include "search/driver.h"

#include <algorithm>
#include <cstring>

#include "board/board_options.h"
#include "board/fen.h"
#include "board/make.h"
#include "board/position.h"
#include "board/upcalls.h"
#include "eval/tablebase_hook.h"
#include "platform/clock.h"
#include "platform/output.h"
#include "platform/process_clock.h"
#include "search/best_move.h"
#include "search/halt.h"
#include "search/root.h"
#include "search/root_results.h"
#include "search/search.h"
#include "search/search_options.h"
#include "search/session.h"
#include "search/strength.h"
#include "tables/tt.h"

namespace {

// Beyond this many plies since the last irreversible move no repetition is looked for:
// the fifty-move rule decides first.
constexpr int KeyHistoryReach = 110;
// Records cleared and stamped with the table age when a search starts.
constexpr int RebasedRecords = 256;

void StampAge(Position* pos) {
  if (FixedAgeAnalysis && Limits.noClock)
    TTAge = 0;
  else
    AdvanceTTAge();
  for (int i = 0; i < RebasedRecords; ++i) pos->stateBase[i].age = TTAge;
}

// Iterates the root, unless a halt leaves the search; the root is then deep in the tree.
void SearchRoot(Position* pos) {
  try {
    if (pos->whiteToMove)
      RootIterate<White>(pos);
    else
      RootIterate<Black>(pos);
  } catch (const SearchHaltSignal&) {
  }
}

// Takes the root back move by move from the move fields, null moves included.
void UnwindToRoot(Position* pos) {
  while (pos->state > pos->stateBase + 1) {
    const Move m = pos->state->move & MoveIdentityMask;
    if (m != NoMove)
      Unmake(pos, m);
    else
      UndoNullMove(pos);
  }
}

// A finished ponder or infinite search waits for stop (or ponderhit) before its best move.
void HoldBestMove(Position* pos) {
  if (!Installed(ReadCommandHook)) return;
  if (InfiniteSearch && !StopRequested) {
    EnterHolding();
    while (!StopRequested) ReadCommandHook(pos);
  }
  if (Pondering && !StopRequested && !PonderhitSeen) {
    EnterHolding();
    while (!StopRequested && !PonderhitSeen) ReadCommandHook(pos);
  }
  LeaveHolding();
}

// The newest positions before the root, for the reports' repetition test.
void KeepGameKeys(const uint64_t* keys, int count) {
  GameKeyCount = 0;
  for (int i = std::max(count - MaxGameKeys, 0); i < count; ++i)
    if (keys[i] != 0) GameKeys[GameKeyCount++] = keys[i];
}

}  // namespace

PreviousSearch LastSearch() {
  return {RootDepth, RootScore, NewGameFlag ? 0 : SearchesSinceNewGame};
}

void ResetSearchCarryOver() {
  PrevSearchDepth = 1000;
  InstantMoveAllowed = 0;
}

void RebuildKeyHistory(Position* pos, bool analysis) {
  const int current = int(pos->state - pos->stateBase);
  const int fifty = pos->state->fifty;
  if (fifty > KeyHistoryReach) {
    pos->keyHistory[0] = pos->state->key;
    pos->keyCount = 0;
    GameKeyCount = 0;
    return;
  }
  // A zeroed record (the first one after a re-base or a new game) has key 0, which
  // matches no position.
  const int first = std::max(current - fifty, 0);
  int n = 0;
  for (int r = first; r <= current; ++r) pos->keyHistory[n++] = pos->stateBase[r].key;
  pos->keyCount = uint64_t(n - 1);
  KeepGameKeys(pos->keyHistory, n - 1);
  if (!analysis) return;
  // In analysis a repetition is a draw only when it is the third occurrence: keep the
  // entries that recur later at an even distance.
  for (int j = 0; j < n; ++j) {
    bool recurs = false;
    for (int k = j + 2; k < n && !recurs; k += 2) recurs = pos->keyHistory[k] == pos->keyHistory[j];
    if (!recurs) pos->keyHistory[j] = 0;
  }
}

void RebaseStateStack(Position* pos) {
  const PlyState current = *pos->state;
  std::memset(static_cast<void*>(pos->stateBase), 0, RebasedRecords * sizeof(PlyState));
  pos->stateBase[1] = current;
  pos->state = pos->stateBase + 1;
  pos->height = 0;
}

void SearchDriver(Position* pos, const SearchLimits& limits) {
  StartSession(LimitStrength ? LimitedStrengthLimits(limits) : limits);
  BeginSearch();
  if (NewGameFlag)
    SearchesSinceNewGame = 0;
  else
    ++SearchesSinceNewGame;
  NewGameFlag = 0;

  StartSearchClock(NowMicros());
  SearchStartCpu = ProcessMillis();
  pos->nodes = 0;
  pos->stop = 0;
  PollCounter = 0;
  VerboseReports = false;
  RootScore = 0;
  RootDepth = 0;
  RootBestMove = NoMove;
  RootTBDraw = 0;
  ClearSelDepth();
  SearchHalted = false;
  MultiPVSearchRunning = false;

  RebuildKeyHistory(pos, Limits.noClock);
  RebaseStateStack(pos);
  StampAge(pos);

  SearchTBProbing = 1;
  EnterPreparing();
  if (Installed(TablebaseSearchStartHook)) TablebaseSearchStartHook();
  if (!(Installed(TablebaseRootHook) && TablebaseRootHook(pos))) {
    if (Installed(TablebaseLoaderSwitchHook)) TablebaseLoaderSwitchHook(Pondering);
    PrevIterationScore = -MateValue;
    RootEasy = false;
    EnterIterating();
    pos->tbHits = 0;
    // The parallel search runs on a copy of the root in its own records.
    Position* searching = RuzivurMode && Installed(ThreadSearchStartHook) ? ThreadSearchStartHook(pos) : pos;
    SearchRoot(searching);

    EnterFinishing();
    if (searching != pos) ThreadSearchEndHook();
    PrevSearchDepth = RootDepth;
    if (searching == pos) UnwindToRoot(pos);
    ReportRoot(pos, -32767, RootScore, 32767);
    if (StrengthChooses()) {
      const Move chosen = LimitedStrengthMove(uint64_t(NowMicros()) ^ pos->state->key);
      // A GUI or a match runner reads the last line as the one played: the chosen line
      // is shown once more, alone, after the candidates.
      if (MultiPVSearchRunning && KeepOnlyLine(MultiPVLines, LinesInForce(), chosen))
        ReportRoot(pos, MultiPVLines[0].lower, MultiPVLines[0].score, MultiPVLines[0].upper);
      RootBestMove = chosen;
    }
  }

  OpenInputForHold();
  HoldBestMove(pos);

  EnterReporting();
  AnnounceBestMove(pos);
  EnterIdle();
  if (NewGamePending) StartPosition(pos, true);
  if (WaiterPresent) {
    SendOutput("complete-search\n");
    for (int step = 0; WaiterPresent; step++) PollSleep(step);
  }
}

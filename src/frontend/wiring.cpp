#include "frontend/wiring.h"

#include "board/upcalls.h"
#include "frontend/command_loop.h"
#include "frontend/reports.h"
#include "frontend/time_control.h"
#include "search/driver.h"
#include "smp/search_threads.h"
#include "smp/split.h"
#include "smp/threads.h"
#include "tablebase/options.h"
#include "tablebase/probe.h"
#include "tablebase/root_decision.h"

void InstallUpcalls(void (*distributeSlab)(const SlabRegions&), void (*clearTablesForNewGame)()) {
  // Table memory and the position setup.
  SlabInitialiser = distributeSlab;
  NewGameTableClear = clearTablesForNewGame;
  NewPositionReset = ResetSearchCarryOver;
  // The clock and the input while a search runs.
  PeriodicCheckHook = PeriodicCheck;
  ReadCommandHook = ReadCommandLine;
  // The search's results.
  Reports = {ReportIterationDepth, ReportCurrentMove, ReportLines, ReportBestMove};
  // The tablebases.
  TripleProbeHook = TripleProbe;
  TablebaseRootHook = TBRootCheck;
  TablebaseSearchStartHook = TablebaseSearchStart;
  TablebaseLoaderSwitchHook = TablebaseLoaderSwitch;
  // The parallel search.
  SplitHook = Split;
  RootSplitHook = SplitRoot;
  ThreadSearchStartHook = StartThreadSearch;
  ThreadSearchEndHook = EndThreadSearch;
}

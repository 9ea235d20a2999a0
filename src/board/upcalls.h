// Every call that goes up the layers, in one list. A lower layer calls through the pointer
// declared here; the front end installs all of them at start-up in one place,
// InstallUpcalls (frontend/wiring.cpp), before anything else runs. Nothing else assigns
// them but tests and tools, which install a stand-in or one of the Off forms below. A call
// that nobody installed fails its assertion in debug builds; a release build skips it.
#pragma once

#include <cassert>
#include <cstdint>

struct Position;
struct MovePicker;
struct SlabRegions;

// Not upward calls, so not listed: the allocation seams TableAllocator and MemoryLeft
// (tables/memory.h) start with the real routines; BeforeThreadsStart (frontend/startup.h)
// is a tool's hook, set by the fuzzer only.

// True when the call is installed. In debug builds a call nobody installed fails here.
template <typename Function>
inline bool Installed(Function* hook) {
  assert(hook != nullptr && "an upward call was not installed: see InstallUpcalls");
  return hook != nullptr;
}

// --- Table memory (tables/memory.cpp, BuildSlab) -> the modules owning the slab.
// InstallUpcalls installs frontend/startup.cpp (DistributeSlab). Hands every module its
// region, which it then fills. SlabCarveOnly leaves the regions empty.
extern void (*SlabInitialiser)(const SlabRegions& regions);
void SlabCarveOnly(const SlabRegions& regions);

// --- Position setup (board/fen.cpp, StartPosition) -> tables and tablebases.
// InstallUpcalls installs frontend/startup.cpp (ClearTablesForNewGame). Clears the
// transposition, principal-variation, evaluation, pawn and triple caches and the tablebase
// counters.
extern void (*NewGameTableClear)();
// InstallUpcalls installs search/driver.cpp (ResetSearchCarryOver). What the driver carries
// from one search to the next goes back to its new-game state.
extern void (*NewPositionReset)();

// --- The search's make (board/make.cpp, MakeColor<White>, every 4096 moves), the root
// search (search/root_search.cpp, after each iteration) and the timer thread
// (smp/timer.cpp, every millisecond) -> the front end's periodic check. InstallUpcalls
// installs frontend/time_control.cpp (PeriodicCheck). It may run any waiting command and
// may throw the halt (search/halt.h): it does not always return. NoPeriodicCheck: searches
// run to their depth, no clock, no input.
extern void (*PeriodicCheckHook)(Position* pos, int depth);
void NoPeriodicCheck(Position* pos, int depth);

// --- The evaluation (eval/evaluate.cpp) and the root move list (search/root_moves.cpp)
// -> the tablebase probe. InstallUpcalls installs tablebase/probe.cpp (TripleProbe). result
// receives -1, 0 or 1 for the side to move; weak asks for a probe that may not load tables;
// lookup asks for the lookup mode of the lookup command. NoTripleProbe: no tablebases,
// every probe fails.
extern bool (*TripleProbeHook)(Position* pos, int32_t* result, bool weak, bool lookup);
bool NoTripleProbe(Position* pos, int32_t* result, bool weak, bool lookup);

// --- The search driver (search/driver.cpp) -> the tablebase module.
// InstallUpcalls installs tablebase/root_decision.cpp (TBRootCheck). Settles the root from
// the distance tablebases when it can: sets RootBestMove, prints its info line and returns
// true.
extern bool (*TablebaseRootHook)(Position* pos);
// InstallUpcalls installs tablebase/options.cpp (TablebaseSearchStart). Refreshes the
// largest piece count the triple bases cover.
extern void (*TablebaseSearchStartHook)();
// InstallUpcalls installs tablebase/options.cpp (TablebaseLoaderSwitch). Once the search
// goes ahead: pauses the background loader for a ponder search when it must not run then.
extern void (*TablebaseLoaderSwitchHook)(bool pondering);

// --- The search driver and the root searches (search/driver.cpp, search/best_move.cpp,
// search/root_search.cpp) -> the front end. InstallUpcalls installs frontend/reports.cpp.
// The one report interface of a search: the start of an iteration (plies), the root move
// being searched (1-based number), the principal variations with the window the score was
// found with, and the best-move line.
struct SearchReporter {
  void (*depth)(int plies);
  void (*currentMove)(uint32_t move, int number);
  void (*lines)(Position* pos, int64_t elapsed, int lower, int score, int upper);
  // move: the move to play (0: none); ponder: the reply to ponder on (0: none); key: the
  // position's key after the move. pos is the root.
  void (*bestMove)(Position* pos, uint32_t move, uint32_t ponder, uint64_t key);
};
extern SearchReporter Reports;
// InstallUpcalls installs frontend/command_loop.cpp (ReadCommandLine). Reads and executes
// one command line: the hold of a finished ponder or infinite search. It may throw the
// halt.
extern void (*ReadCommandHook)(Position* pos);

// --- The search driver (search/driver.cpp) -> the parallel search.
// InstallUpcalls installs smp/threads.cpp (StartThreadSearch, EndThreadSearch). The start
// hands the root to the search threads and returns the record the driver searches on; the
// end follows the root search's return.
extern Position* (*ThreadSearchStartHook)(Position* root);
extern void (*ThreadSearchEndHook)();

// --- The node searches (search/search_pv.cpp, search/zero_window.cpp) -> the parallel
// search. InstallUpcalls installs smp/split.cpp (Split). Searches the node's remaining
// moves, taken from its picker, with the idle threads; true when it did, *value is then the
// node's result. moveCount: the moves the node has counted so far; width: a PV node's
// window on entry; excluded: the move an exclusion search leaves out; extension: what
// the node's loop still adds to a move (a cut node's singular extension of its hash move,
// a PV node's single-reply or singular extension not yet spent). NoSplit:
// single-threaded, every split is refused.
using SplitFunction = bool (*)(Position* node, MovePicker* picker, int depth, int beta, int alpha,
                               int kind, int moveCount, int width, int* value, uint32_t excluded,
                               int extension);
extern SplitFunction SplitHook;
bool NoSplit(Position* node, MovePicker* picker, int depth, int beta, int alpha, int kind,
             int moveCount, int width, int* value, uint32_t excluded, int extension);

// --- The root searches (search/root_search.cpp) -> the parallel search. InstallUpcalls
// installs smp/split.cpp (SplitRoot). Searches root moves next .. count - 1 of the
// iteration with the idle threads, each move as the root loop would (game or analysis
// mode), the results kept as the loop keeps them; true when it did, *value is then the
// best value of those moves, or beta or above after a cut-off. NoRootSplit: every split
// is refused.
using RootSplitFunction = bool (*)(Position* root, bool game, int next, int count, int depth, int alpha,
                                   int beta, int initialAlpha, int* value);
extern RootSplitFunction RootSplitHook;
bool NoRootSplit(Position* root, bool game, int next, int count, int depth, int alpha, int beta,
                 int initialAlpha, int* value);

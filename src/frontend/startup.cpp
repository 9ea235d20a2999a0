#include "frontend/startup.h"

#include <cstdio>

#include "board/attacks.h"
#include "board/bitboard.h"
#include "board/fen.h"
#include "board/make.h"
#include "board/pst_table.h"
#include "eval/kpk.h"
#include "eval/material.h"
#include "eval/pawn_tables.h"
#include "eval/pst.h"
#include "frontend/options.h"
#include "frontend/wiring.h"
#include "movegen/capture_score.h"
#include "movegen/history.h"
#include "platform/cpu.h"
#include "platform/output.h"
#include "search/session.h"
#include "smp/threads.h"
#include "tablebase/binding.h"
#include "tablebase/options.h"
#include "tables/memory.h"

Position RootPosition;

namespace {

// The slab's regions go to their modules, which fill them in this order.
void DistributeSlab(const SlabRegions& regions) {
  SetHistoryRegions(regions.history, regions.gain);
  ClearHistory();
  ClearGain();
  InitAttackTables(regions.rookAttacks, regions.bishopAttacks);
  SetMaterialRegion(regions.material);
  BuildMaterialTable();
  SetPstRegion(regions.pst);
  BuildPST();
}

void ClearTablesForNewGame() {
  ClearPVHash();
  ClearTT();
  ClearEvalCache();
  ClearHistory();
  ClearGain();
  ClearPawnHash();
  NewGameHook();
  ClearTripleCache();
}

void PrintBanner() {
  PrintUnlocked("%s", CodePathLine());
  PrintUnlocked("%s %s \n", "Tarnwick", "K07qd x64");
  PrintUnlocked("written by the Tarnwick developers\n");
  InitPopCount();
  PrintUnlocked("WINDOWS capitalist mode in severance\n");
  PrintUnlocked("Battle Mode\n");
  PrintUnlocked("compiled with PREFETCH\n");
  PrintUnlocked("Capitalist multicore mode compiled\n");
  PrintUnlocked("YorvexBases enabled by compile\n");
}

bool Initialised = false;

void Initialise(bool withBanner) {
  if (Initialised) return;
  Initialised = true;

  InstallUpcalls(DistributeSlab, ClearTablesForNewGame);

  if (withBanner) PrintBanner();
  std::fflush(stdout);

  InitPositionStack(&RootPosition);
  InitThreadRecords();
  // Also RuzivurMode on (the thread records start with it off) and TryLargePages off.
  SetOptionDefaults();

  // The sizing routines read Hash, PawnsHash and PawnsHashOneEighth, now 32, 32 and on.
  // The transposition table first: its sizing builds every other table and the slab.
  ResizeHash(32);
  ResizePawnHash(32);
  ResizePVHash(2);
  ResizeEvalCache(256);

  InitKingShelter();
  InitKpkBitbases();
  InitCaptureScores();

  BindLibraryAtStartup();
  ResizeTripleCache(1);

  ReopenInputWhenIdle();

  StartPosition(&RootPosition, true);

  if (BeforeThreadsStart) BeforeThreadsStart();
  StartThreads();
}

}  // namespace

void (*BeforeThreadsStart)() = nullptr;

void InitEngine() { Initialise(true); }

void InitEngineQuiet() { Initialise(false); }

// Weak stand-ins for routines that other areas are still writing; each owner's definition
// replaces its stand-in when it lands. A handler stand-in returns 0: "the value stored".
#include <cstdint>

#include "frontend/benchmark.h"
#include "frontend/eval_command.h"
#include "frontend/go_command.h"
#include "frontend/pending_interfaces.h"
#include "frontend/tablebase_commands.h"

// The linker prefers an ordinary definition of the same function over a weak one and reports no
// duplicate, so a real routine takes over without an edit here. The signatures must match exactly,
// since a different parameter list is a different function in C++.
#define PENDING __attribute__((weak))

// These commands return at once and print nothing.
PENDING void GoCommand(Position*, const char*) {}
PENDING void HaltSearch(int, int) {}
PENDING void Ponderhit() {}
PENDING void PeriodicCheck(Position*, int) {}
PENDING void Benchmark(Position*, const char*) {}
PENDING void EvalCommand(Position*) {}
PENDING void MainLineCommand(Position*) {}
PENDING void TripleLookupCommand(Position*) {}
PENDING void TotalLookupCommand(Position*) {}

PENDING void InitThreadRecords() {}
// A caller that uses the count sees one thread, not zero.
PENDING int32_t StartThreads() { return 1; }
PENDING int32_t StartThreadsHandler(int32_t) { return 0; }

PENDING void BindLibraryAtStartup() {}
PENDING void NewGameHook() {}
// For the text options the result is ignored by SetText.
PENDING int32_t TripleRootFolderHandler(int32_t) { return 0; }
PENDING int32_t LoadTripleBasesHandler(int32_t) { return 0; }
PENDING int32_t TotalRootFolderHandler(int32_t) { return 0; }
PENDING int32_t LoadTotalBasesHandler(int32_t) { return 0; }
PENDING int32_t BulkLoadPlacesHandler(int32_t) { return 0; }
PENDING int32_t TripleBulkLoadHandler(int32_t) { return 0; }
// The two cache options have no variable, so with 0 returned SetSpin reports the clamped request.
PENDING int32_t TotalBaseCacheHandler(int32_t) { return 0; }
PENDING int32_t TripleBaseCacheHandler(int32_t) { return 0; }
PENDING int32_t LibraryFolderHandler(int32_t) { return 0; }
PENDING int32_t LoadOnWeakProbeHandler(int32_t) { return 0; }

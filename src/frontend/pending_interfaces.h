// Routines of lower layers that the start-up sequence and the option table call, declared
// here until their own headers exist. Each has a weak stand-in in pending_stubs.cpp.
#pragma once

#include <cstdint>

// Parallel search: the per-thread position records (once), and the start of the timer
// and worker threads; StartThreads returns the number of threads started.
void InitThreadRecords();
int32_t StartThreads();
// Handler of RuzivurMode and RuzivurCPUsSizings: restarts the threads.
int32_t StartThreadsHandler(int32_t value);

// Tablebases: binding the library at start-up (with its lines), the new-game reset of
// the library's counters, and the option handlers.
void BindLibraryAtStartup();
void NewGameHook();
int32_t TripleRootFolderHandler(int32_t value);
int32_t LoadTripleBasesHandler(int32_t value);
int32_t TotalRootFolderHandler(int32_t value);
int32_t LoadTotalBasesHandler(int32_t value);
int32_t BulkLoadPlacesHandler(int32_t value);
int32_t TripleBulkLoadHandler(int32_t value);
int32_t TotalBaseCacheHandler(int32_t megabytes);
int32_t TripleBaseCacheHandler(int32_t megabytes);
int32_t LibraryFolderHandler(int32_t value);
int32_t LoadOnWeakProbeHandler(int32_t value);

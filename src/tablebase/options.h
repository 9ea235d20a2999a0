// The tablebase options: loading, unloading and sizing the bases, binding
// another library, background loading; and the hooks that the search start and
// a new game call. Handlers take the option's value and return the value in
// force (0: the value stored); without the library they print the missing-library
// line and change nothing.
#pragma once

#include <cstdint>

// The option texts: the folders, the combo values and the library's file name.
constexpr int ComboBufferSize = 16;
constexpr int FolderBufferSize = 1024;
constexpr int LibraryBufferSize = 2048;
extern char TripleRootFolder[FolderBufferSize];
extern char LoadTripleBases[ComboBufferSize];
extern char TotalRootFolder[FolderBufferSize];
extern char LoadTotalBases[ComboBufferSize];
extern char BulkLoadPlaces[FolderBufferSize];
extern char TripleBulkLoad[ComboBufferSize];
extern char LibraryFolder[LibraryBufferSize];
extern char LoadOnWeakProbe[ComboBufferSize];
// One folder or a ':' list, for both kinds of bases at once, beside their own folders.
extern char SyzygyPath[FolderBufferSize];

// The state each combo asked for last: 1 loaded / attached, 0 not.
extern uint8_t TripleLoadState;
extern uint8_t TotalLoadState;
extern uint8_t BulkState;
// From LoadOnWeakProbe: whether the background loader may run while pondering.
extern uint8_t BackgroundWhilePondering;

int32_t TripleRootFolderHandler(int32_t value);
int32_t LoadTripleBasesHandler(int32_t value);
int32_t TotalRootFolderHandler(int32_t value);
int32_t LoadTotalBasesHandler(int32_t value);
// One folder or a ':' list whose tables both kinds of bases use, together with those of
// TripleRootFolder and TotalRootFolder while their combos load them; emptying it leaves
// theirs in use.
int32_t SyzygyPathHandler(int32_t value);
int32_t BulkLoadPlacesHandler(int32_t value);
int32_t TripleBulkLoadHandler(int32_t value);
int32_t TotalBaseCacheHandler(int32_t megabytes);
int32_t TripleBaseCacheHandler(int32_t megabytes);
int32_t LibraryFolderHandler(int32_t value);
int32_t LoadOnWeakProbeHandler(int32_t value);

// The search driver's two calls (TablebaseSearchStartHook, TablebaseLoaderSwitchHook):
// when a search starts, MaxTriplePieces from the
// library; once the root checks let the search go ahead, the background loader
// paused for a ponder search when it may not run then, else let run.
void TablebaseSearchStart();
void TablebaseLoaderSwitch(bool pondering);
// Every new game, and at start-up: the library's counters start again.
void NewGameHook();

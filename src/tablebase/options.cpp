#include "tablebase/options.h"

#include <cstdio>
#include <cstring>
#include <sys/stat.h>

#include "platform/output.h"
#include "tablebase/binding.h"
#include "tablebase/probe.h"
#include "tables/memory.h"

char TripleRootFolder[FolderBufferSize];
char LoadTripleBases[ComboBufferSize] = "Off";
char TotalRootFolder[FolderBufferSize];
char LoadTotalBases[ComboBufferSize] = "Off";
char BulkLoadPlaces[FolderBufferSize];
char TripleBulkLoad[ComboBufferSize] = "Off";
char LibraryFolder[LibraryBufferSize];
char LoadOnWeakProbe[ComboBufferSize] = "AllWays";
char SyzygyPath[FolderBufferSize];

uint8_t TripleLoadState = 0;
uint8_t TotalLoadState = 0;
uint8_t BulkState = 0;
// Starts at 1 to agree with the "AllWays" that LoadOnWeakProbe starts with.
uint8_t BackgroundWhilePondering = 1;

namespace {

// Between the folders of a list, as the library reads it.
constexpr const char* FolderListSeparator = ":";

bool Is(const char* text, const char* word) { return std::strcmp(text, word) == 0; }

bool Bound() {
  if (!LibraryBound) ReportNoLibrary();
  return LibraryBound != 0;
}

// What a load or register call answered, when it leaves the bases unused.
bool Usable(int32_t found, const char* kind, const char* folder) {
  // Only a positive count makes the bases usable. Any value other than the two named codes, 0
  // included, is reported as no tables.
  if (found > 0) return true;
  if (found == YorvexNoSuchFolder) {
    SendOutput("info string %s bases not loaded: no folder %s\n", kind, folder);
  } else if (found == YorvexUnusableFolder) {
    SendOutput("info string %s bases not loaded: the folder name %s cannot be used\n", kind, folder);
  } else {
    SendOutput("info string %s bases not loaded: no tables in %s\n", kind, folder);
  }
  return false;
}

// Pieces of the largest table: the letters of a file name's stem, the side
// separator not counted ("KQvKR.rtbw" holds 4, "kqk.gtb.cp4" 3).
int MostPieces(const char* names) {
  // In "KQvKR.rtbw" the K and Q count, the v is skipped, K and R count, and the dot stops the
  // counting at 4 until the next blank. The closing 0 is handled like a blank, so the last name is
  // included, and an empty text gives 0.
  int most = 0, pieces = 0;
  bool inStem = true;
  for (const char* c = names;; ++c) {
    if (*c == ' ' || *c == 0) {
      most = pieces > most ? pieces : most;
      pieces = 0;
      inStem = true;
      if (*c == 0) return most;
    } else if (*c == '.') {
      inStem = false;
    } else if (inStem && *c != 'v' && ((*c >= 'A' && *c <= 'Z') || (*c >= 'a' && *c <= 'z'))) {
      ++pieces;
    }
  }
}

// The one line every load ends with: how many tables the bases have now.
void ReportLoad(const char* kind, int32_t found, YorvexTextFunction* fileNames) {
  // Static keeps 64 KB off the stack, but all calls share the one buffer, so two loads must not
  // report at the same time.
  static char names[1 << 16];
  names[0] = 0;
  fileNames(names, int32_t(sizeof names));
  // MostPieces runs until it meets a 0, so the buffer must end in one even when the names fill it.
  names[sizeof names - 1] = 0;
  SendOutput("info string %s bases: %d tables found, up to %d pieces\n", kind, found, MostPieces(names));
}

// The folders whose tables a kind of bases uses: its own folder option while its combo
// asks for it, and SyzygyPath, which serves both kinds. Empty when neither is in force.
void FoldersInUse(const char* ownFolder, uint8_t ownState, char* list, size_t capacity) {
  const bool own = ownState && ownFolder[0];
  const bool shared = SyzygyPath[0] != 0;
  std::snprintf(list, capacity, "%s%s%s", own ? ownFolder : "", own && shared ? FolderListSeparator : "",
                shared ? SyzygyPath : "");
}

void ApplyTripleState() {
  // What the cache holds came from the bases that were in use.
  ClearTripleCache();
  char list[2 * FolderBufferSize];
  FoldersInUse(TripleRootFolder, TripleLoadState, list, sizeof list);
  if (TripleLoadState || list[0]) {
    const int32_t found = Yorvex.LoadTripleBases(list);
    TriplesLoaded = Usable(found, "triple", list) ? 1 : 0;
    if (TriplesLoaded) ReportLoad("triple", found, Yorvex.TripleBase_FileNames);
  } else {
    TriplesLoaded = 0;
    Yorvex.UnLoadTripleBases();
  }
}

void ApplyTotalState() {
  char list[2 * FolderBufferSize];
  FoldersInUse(TotalRootFolder, TotalLoadState, list, sizeof list);
  if (TotalLoadState || list[0]) {
    const int32_t found = Yorvex.RegisterTotalBases(list);
    TotalsLoaded = Usable(found, "total", list) ? 1 : 0;
    if (TotalsLoaded) ReportLoad("total", found, Yorvex.TotalBase_FileNames);
  } else {
    TotalsLoaded = 0;
    Yorvex.DeRegisterTotalBases();
  }
}

void ApplyBulkState() {
  if (BulkState) {
    Yorvex.YorvexLibBulkLoadDirectory(BulkLoadPlaces);
  } else {
    Yorvex.YorvexLibBulkDetachDirectory(BulkLoadPlaces);
  }
}

// The three values of a load combo: "Off" turns the bases off only when they were
// asked for; the other two set the state and apply it.
void SetLoadState(const char* value, const char* on, const char* off, uint8_t* state, void (*apply)()) {
  // The state byte must be set before apply runs, since apply reads it to choose between loading
  // and unloading. The off word applies even when the state is already 0, while "Off" then does
  // nothing. An unknown word changes neither the state nor the bases.
  if (Is(value, "Off")) {
    if (*state == 1) {
      *state = 0;
      apply();
    }
    *state = 0;
  } else if (Is(value, on)) {
    *state = 1;
    apply();
  } else if (Is(value, off)) {
    *state = 0;
    apply();
  }
}

bool IsFolder(const char* path) {
  struct stat info;
  // stat follows symbolic links, so a link to a folder counts as one. A path that cannot be read
  // gives false, and LibraryFolderHandler then takes it as a file name.
  return stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

// With TripleLoadState at 0 this runs the unload branch, and the new folder waits in its buffer
// for a later "Load".
int32_t TripleRootFolderHandler(int32_t) {
  if (!Bound()) return 0;
  ApplyTripleState();
  return 0;
}

int32_t LoadTripleBasesHandler(int32_t) {
  if (!Bound()) return 0;
  SetLoadState(LoadTripleBases, "Load", "Unload", &TripleLoadState, ApplyTripleState);
  return 0;
}

int32_t TotalRootFolderHandler(int32_t) {
  if (!Bound()) return 0;
  ApplyTotalState();
  return 0;
}

int32_t LoadTotalBasesHandler(int32_t) {
  if (!Bound()) return 0;
  SetLoadState(LoadTotalBases, "Load", "Unload", &TotalLoadState, ApplyTotalState);
  return 0;
}

int32_t SyzygyPathHandler(int32_t) {
  if (!Bound()) return 0;
  // Both kinds read the list beside their own folders; an empty one leaves only those.
  ApplyTripleState();
  ApplyTotalState();
  return 0;
}

int32_t BulkLoadPlacesHandler(int32_t) {
  if (!Bound()) return 0;
  ApplyBulkState();
  return 0;
}

int32_t TripleBulkLoadHandler(int32_t) {
  if (!Bound()) return 0;
  SetLoadState(TripleBulkLoad, "Attach", "Detach", &BulkState, ApplyBulkState);
  return 0;
}

// Returns the library's own answer, not the number asked for, as the value in force.
int32_t TotalBaseCacheHandler(int32_t megabytes) {
  if (!Bound()) return 0;
  return Yorvex.SetCacheTotalBase(megabytes);
}

int32_t TripleBaseCacheHandler(int32_t megabytes) {
  if (!Bound()) return 0;
  return Yorvex.SetCacheTripleBase(megabytes);
}

int32_t LibraryFolderHandler(int32_t) {
  if (LibraryBound && std::strcmp(LibraryFolder, BoundLibraryPath) == 0) return 0;
  // A new library starts with nothing loaded.
  TripleLoadState = TotalLoadState = BulkState = 0;
  ClearTripleCache();
  // No text is the default: the places start-up looks in. Otherwise the text names the
  // library file, or the folder that holds it.
  bool bound;
  if (!LibraryFolder[0]) {
    bound = BindLibraryAtDefaultPlaces();
  } else {
    char fileName[LibraryBufferSize + 32];
    if (IsFolder(LibraryFolder)) {
      std::snprintf(fileName, sizeof fileName, "%s/%s", LibraryFolder, YorvexLibraryName);
    } else {
      std::snprintf(fileName, sizeof fileName, "%s", LibraryFolder);
    }
    bound = BindLibrary(fileName);
  }
  if (!bound) return 0;
  Yorvex.YorvexBaseLibStartUp(1);
  // SyzygyPath belongs to no library: the new one loads its tables.
  if (SyzygyPath[0]) SyzygyPathHandler(1);
  return 0;
}

// Two settings come from one word: whether weak probes start background loading, and whether that
// loading may go on while pondering. "UnlessPondered" keeps the first on and leaves the pausing to
// TablebaseLoaderSwitch. An unknown word leaves both as they were.
int32_t LoadOnWeakProbeHandler(int32_t) {
  if (!Bound()) return 0;
  if (Is(LoadOnWeakProbe, "AllWays")) {
    BackgroundWhilePondering = 1;
    Yorvex.SetLoadOnWeakProbeBackGround(1);
  } else if (Is(LoadOnWeakProbe, "UnlessPondered")) {
    BackgroundWhilePondering = 0;
    Yorvex.SetLoadOnWeakProbeBackGround(1);
  } else if (Is(LoadOnWeakProbe, "Refrain")) {
    BackgroundWhilePondering = 0;
    Yorvex.SetLoadOnWeakProbeBackGround(0);
  }
  return 0;
}

// Tests LibraryBound directly instead of calling Bound, so a search without the library does not
// print the missing-library line each time.
void TablebaseSearchStart() {
  if (!LibraryBound) {
    MaxTriplePieces = 0;
    return;
  }
  MaxTriplePieces = TriplesLoaded ? Yorvex.GetMaximumTriplePieces() : 0;
}

// Every search that need not pause allows the loader again, which ends a pause left by an earlier
// ponder search.
void TablebaseLoaderSwitch(bool pondering) {
  if (!LibraryBound) return;
  if (pondering && !BackgroundWhilePondering) {
    Yorvex.PauseBackGroundLoader();
  } else {
    Yorvex.AllowBackGroundLoader();
  }
}

void NewGameHook() {
  if (!Bound()) return;
  Yorvex.ResetTripleCounters();
}

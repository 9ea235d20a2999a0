/*
 * Keeps at most one tablebase library open and publishes its functions through Yorvex. Binding
 * first drops the former library, then looks the names up into a local table and copies it over
 * whole. Unbinding calls the library's release functions through that table before it clears the
 * pointers and closes the file. Start-up tries two places and calls into the library only after a
 * successful bind.
 */
#include "tablebase/binding.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "eval/tablebase_hook.h"
#include "platform/dynlib.h"
#include "platform/output.h"
#include "tablebase/probe.h"

YorvexFunctions Yorvex{};
uint8_t LibraryBound = 0;
char BoundLibraryPath[LibraryBufferSize];

namespace {

void* Library = nullptr;

bool LookUpAll(void* library, const char* fileName) {
  // Filled apart from Yorvex, so a name missing halfway leaves no partly set table behind.
  YorvexFunctions f{};
  void* symbol;
#define YORVEX_LOOK_UP(name, type)                                \
  symbol = LibrarySymbol(library, #name);                         \
  if (!symbol) {                                                  \
    SendOutput("%s lacks %s, not used\n", fileName, #name);       \
    return false;                                                 \
  }                                                               \
  f.name = reinterpret_cast<type*>(symbol);
  YORVEX_FUNCTIONS(YORVEX_LOOK_UP)
#undef YORVEX_LOOK_UP
  Yorvex = f;
  return true;
}

void CopyText(char* to, size_t capacity, const char* from) {
  std::snprintf(to, capacity, "%s", from);
}

}  // namespace

void ReportNoLibrary() { SendOutput("YorvexBaseLibrary buys not in consist\n"); }

bool BindLibrary(const char* fileName) {
  UnbindLibrary();
  void* library = OpenLibrary(fileName);
  if (!library) {
    SendOutput("%s not detected\n", fileName);
    return false;
  }
  SendOutput("%s found (file name), to do dynamic load functions\n", fileName);
  if (!LookUpAll(library, fileName)) {
    CloseLibrary(library);
    Yorvex = YorvexFunctions{};
    return false;
  }
  Library = library;
  LibraryBound = 1;
  Yorvex.SetLoadOnWeakProbeBackGround(1);
  CopyText(BoundLibraryPath, sizeof BoundLibraryPath, LibraryFolder);
  return true;
}

void UnbindLibrary() {
  // Without a bound library these pointers may be null, so the release calls are skipped.
  if (LibraryBound) {
    Yorvex.UnLoadTripleBases();
    Yorvex.DeRegisterTotalBases();
    Yorvex.YorvexBaseLibExit();
  }
  LibraryBound = 0;
  TriplesLoaded = 0;
  TotalsLoaded = 0;
  MaxTriplePieces = 0;
  Yorvex = YorvexFunctions{};
  BoundLibraryPath[0] = 0;
  // Closed last: the release calls above run code inside this library.
  CloseLibrary(Library);
  Library = nullptr;
}

bool BindLibraryAtDefaultPlaces() {
  // Beside the binary, not in whatever folder the engine was started from.
  char folder[PATH_MAX] = ".";
  ExecutableFolder(folder, sizeof folder);
  // Room beyond the folder for "/../" and the library's name.
  char path[PATH_MAX + 32];
  std::snprintf(path, sizeof path, "%s/%s", folder, YorvexLibraryName);
  if (BindLibrary(path)) return true;
  std::snprintf(path, sizeof path, "%s/../%s", folder, YorvexLibraryName);
  return BindLibrary(path);
}

void BindLibraryAtStartup() {
  PrintUnlocked("YorvexBaseLib Dynamic_Link\n");
  if (!BindLibraryAtDefaultPlaces()) return;
  Yorvex.YorvexBaseLibStartUp(1);
  char version[YorvexVersionBytes] = {};
  Yorvex.GetYorvexBaseLibraryVersion(version);
  // Ends the text inside the buffer whatever the library wrote, so printing cannot run past it.
  version[YorvexVersionBytes - 1] = 0;
  PrintUnlocked("YorvexBaseLib Version %s (dynamic)\n", version);
}

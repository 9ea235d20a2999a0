// The library's C functions, as the engine looks them up by name.
#define YORVEX_BUILDING_LIBRARY 1
#include "tablebase/yorvex_api.h"

#include <dirent.h>

#include <cstring>
#include <memory>
#include <string>

#include "tablebase/library/bases.h"
#include "tablebase/library/read_ahead.h"
#include "tablebase/library/table_folder.h"

namespace {

constexpr const char* VersionText = "1.0 syzygy+gaviota";
constexpr size_t Megabyte = size_t(1) << 20;

void AdviseFolder(const char* folder, bool soon) {
  if (!folder || !*folder) return;
  std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder), closedir);
  if (!dir) return;
  while (const dirent* entry = readdir(dir.get()))
    yorvex::AdviseFile((std::string(folder) + "/" + entry->d_name).c_str(), soon);
}

}  // namespace

extern "C" {

// Nothing to prepare: the tables are read when a folder is loaded.
void YorvexBaseLibStartUp(int32_t) {}

void YorvexBaseLibExit(void) {
  yorvex::UnloadTriple();
  yorvex::DeregisterTotal();
}

void GetYorvexBaseLibraryVersion(char* text) {
  std::strncpy(text, VersionText, YorvexVersionBytes - 1);
  text[YorvexVersionBytes - 1] = 0;
}

// The readers map table files into memory and the kernel pages them in on first
// use, so there is no loader to run in the background: these three do nothing.
void SetLoadOnWeakProbeBackGround(int32_t) {}
void AllowBackGroundLoader(void) {}
void PauseBackGroundLoader(void) {}

int32_t LoadTripleBases(const char* folder) { return yorvex::LoadTriple(folder); }
int32_t LoadYorvexTripleBasesInDirectory(const char* folder) { return yorvex::LoadTriple(folder); }
void UnLoadTripleBases(void) { yorvex::UnloadTriple(); }
int32_t GetMaximumTriplePieces(void) { return yorvex::MaxTripleMen(); }
// The Syzygy reader has no cache of its own to size.
int32_t SetCacheTripleBase(int32_t) { return 0; }

int32_t RegisterTotalBases(const char* folder) { return yorvex::RegisterTotal(folder); }
int32_t RegisterYorvexTotalBasesInDirectory(const char* folder) { return yorvex::RegisterTotal(folder); }
void DeRegisterTotalBases(void) { yorvex::DeregisterTotal(); }

// The Gaviota reader's cache; kept for the next registration when none is open.
int32_t SetCacheTotalBase(int32_t megabytes) {
  if (megabytes < 1) megabytes = 1;
  yorvex::SetTotalCache(size_t(megabytes) * Megabyte);
  return megabytes;
}

// Bulk loading asks the kernel to read the table files ahead; detaching lets it
// drop them from its cache.
void YorvexLibBulkLoadDirectory(const char* folder) { AdviseFolder(folder, true); }
void YorvexLibBulkDetachDirectory(const char* folder) { AdviseFolder(folder, false); }
void YorvexLibBulkLoadFile(const char* file) {
  if (file) yorvex::AdviseFile(file, true);
}
void YorvexLibBulkDetachFile(const char* file) {
  if (file) yorvex::AdviseFile(file, false);
}

int32_t HAS_TotalBase(const uint8_t* record) { return yorvex::HasTotal(record); }
int32_t HAS_TripleBase(const uint8_t* record) { return yorvex::HasTriple(record); }

// Weak, definite and lookup probes read the same mapped tables.
uint8_t YorvexTripleLibScore(uint8_t* record, int32_t* result, uint8_t) {
  return yorvex::TripleScore(record, result);
}

// Mode 0 answers only from the Gaviota reader's cache; the Syzygy reader has none.
uint8_t YorvexTotalLibScore(uint8_t* record, uint8_t* result, int32_t mode) {
  return yorvex::TotalScore(record, result, mode == 0);
}

void ResetTripleCounters(void) { yorvex::ResetCounters(); }
void SendTripleCounters(char* text, int32_t size) { yorvex::CountersText(text, size); }
void TotalBase_FileNames(char* text, int32_t size) { yorvex::TotalFileNames(text, size); }
void TripleBase_FileNames(char* text, int32_t size) { yorvex::TripleFileNames(text, size); }
void FilesInfo_TotalBase(char* text, int32_t size) { yorvex::TotalInfo(text, size); }
void FilesInfo_TripleBase(char* text, int32_t size) { yorvex::TripleInfo(text, size); }

}  // extern "C"

/*
 * Scans folders into two sets of tables and answers probes from them. Each load or unload changes
 * its set and flags first and then hands both sets' folders to the one Syzygy reader, so a change
 * to either set sets the reader up again for both. The total bases can also use Gaviota tables,
 * through a separate reader. A probe checks the in-use flag, decodes the record, checks that a
 * table covers its material and only then asks a reader. Probes read the sets without a lock, so
 * no load may run beside them.
 */
#include "tablebase/library/bases.h"

#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tablebase/library/gaviota_reader.h"
#include "tablebase/library/reader_faults.h"
#include "tablebase/library/record_board.h"
#include "tablebase/library/syzygy_reader.h"
#include "tablebase/library/table_folder.h"
#include "tablebase/yorvex_api.h"

namespace yorvex {

namespace {

constexpr size_t Megabyte = size_t(1) << 20;

FolderTables Triple;
bool TripleInUse = false;
FolderTables Total;
bool TotalInUse = false;
bool TotalGaviota = false;
size_t TotalCacheBytes = Megabyte;

// Relaxed adds suffice: the counters are only totals and order no other data.
std::atomic<uint64_t> TripleProbes{0}, TripleAnswers{0}, TotalProbes{0}, TotalAnswers{0};

// Two bare kings: a draw that no table holds, answered by every set in use.
constexpr MaterialKey BareKings = 0;

// A table a reader faulted on is out as if it were missing.
bool Covers(const std::unordered_set<MaterialKey>& set, TableKind kind, MaterialKey key) {
  // The key or its mirror may be the one listed. Bare kings pass even with an empty set, so
  // callers test their in-use flag first.
  return key == BareKings ||
         ((set.count(key) != 0 || set.count(Mirrored(key)) != 0) && !FaultedOut(kind, key));
}

bool CoveredByTotalSyzygy(MaterialKey key) {
  return Covers(Total.wdl, TableKind::WinDrawLoss, key) && Covers(Total.dtz, TableKind::DistanceToZero, key);
}

void PointSyzygyReader() {
  // Faults noted for either set are dropped here, so a reload gives a left-out table another
  // chance.
  ForgetFaults();
  if (SetSyzygyFolders(TripleInUse ? Triple.syzygyFolders : std::string(),
                       TotalInUse ? Total.syzygyFolders : std::string()))
    return;
  // A file changed between its vetting and the reader's set-up.
  for (FolderTables* tables : {&Triple, &Total}) {
    if (tables->syzygyFolders.empty()) continue;
    std::printf("info string tables in %s left out: the reader faulted setting them up\n",
                tables->syzygyFolders.c_str());
    tables->wdl.clear();
    tables->dtz.clear();
    tables->syzygyFolders.clear();
  }
  std::fflush(stdout);
  // The fault is not tied to one set, so both lose their Syzygy tables; the total bases stay in
  // use only if they have Gaviota tables.
  TripleInUse = false;
  TotalInUse = TotalGaviota;
}

// Copies as much of the text as fits, always ending it.
void CopyOut(const std::string& value, char* text, int size) {
  if (!text || size <= 0) return;
  // One byte is kept for the end: with size 4, "abcde" becomes "abc".
  const size_t kept = value.size() < size_t(size) ? value.size() : size_t(size) - 1;
  std::memcpy(text, value.data(), kept);
  text[kept] = 0;
}

std::string JoinedNames(const std::vector<std::string>& names) {
  std::string joined;
  for (const std::string& name : names) {
    if (!joined.empty()) joined += ' ';
    joined += name;
  }
  return joined;
}

}  // namespace

int LoadTriple(const char* folder) {
  const int found = ScanFolder(folder, &Triple);
  TripleInUse = found > 0 && !Triple.wdl.empty();
  if (!TripleInUse) Triple.Clear();
  // The former set is gone by now, so the reader is set up again even when nothing usable was
  // found.
  PointSyzygyReader();
  // Read after PointSyzygyReader, which may have turned the set off; a folder with files but no
  // win/draw/loss table answers 0.
  return TripleInUse ? int(Triple.wdl.size()) : found < 0 ? found : 0;
}

void UnloadTriple() {
  Triple.Clear();
  TripleInUse = false;
  PointSyzygyReader();
}

int RegisterTotal(const char* folder) {
  const int found = ScanFolder(folder, &Total);
  bool syzygy = false;
  for (MaterialKey key : Total.dtz) syzygy = syzygy || Total.wdl.count(key);
  TotalGaviota = found > 0 && !Total.dtm.empty();
  TotalInUse = TotalGaviota || syzygy;
  if (!TotalInUse) Total.Clear();
  if (TotalGaviota) {
    GaviotaOpen(Total.gaviotaFolders, TotalCacheBytes);
  } else {
    GaviotaClose();
  }
  PointSyzygyReader();
  if (!TotalInUse) return found < 0 ? found : 0;
  int usable = int(Total.dtm.size());
  // A distance-to-zeroing table counts only with its win/draw/loss partner: 3 distance-to-mate
  // tables and 5 others, 4 of them paired, give 7.
  for (MaterialKey key : Total.dtz) usable += Total.wdl.count(key) ? 1 : 0;
  return usable;
}

void DeregisterTotal() {
  Total.Clear();
  TotalInUse = false;
  TotalGaviota = false;
  GaviotaClose();
  PointSyzygyReader();
}

int MaxTripleMen() { return TripleInUse ? Triple.maxWdlMen : 0; }

bool SetTotalCache(size_t bytes) {
  // Kept even when no reader is open, for the next RegisterTotal.
  TotalCacheBytes = bytes;
  return GaviotaSetCache(bytes);
}

bool HasTriple(const uint8_t* record) {
  RecordBoard board;
  return TripleInUse && DecodeRecord(record, &board) && Covers(Triple.wdl, TableKind::WinDrawLoss, board.material);
}

bool HasTotal(const uint8_t* record) {
  RecordBoard board;
  if (!TotalInUse || !DecodeRecord(record, &board)) return false;
  return Covers(Total.dtm, TableKind::DistanceToMate, board.material) || CoveredByTotalSyzygy(board.material);
}

bool TripleScore(uint8_t* record, int32_t* result) {
  TripleProbes.fetch_add(1, std::memory_order_relaxed);
  // Cleared before any return, so an unanswered probe leaves no old count in the record.
  record[YorvexNodeCount] = 0;
  RecordBoard board;
  if (!TripleInUse || !DecodeRecord(record, &board) || !Covers(Triple.wdl, TableKind::WinDrawLoss, board.material)) return false;
  int wdl = 0;
  if (board.material != BareKings && !SyzygyWinDrawLoss(board, &wdl)) return false;
  *result = wdl;
  TripleAnswers.fetch_add(1, std::memory_order_relaxed);
  return true;
}

bool TotalScore(const uint8_t* record, uint8_t* result, bool soft) {
  TotalProbes.fetch_add(1, std::memory_order_relaxed);
  RecordBoard board;
  if (!TotalInUse || !DecodeRecord(record, &board)) return false;
  int code = 2;  // bare kings
  if (board.material != BareKings) {
    // Exact distance to mate where there is a table for it.
    if (TotalGaviota && Covers(Total.dtm, TableKind::DistanceToMate, board.material)) {
      // A miss here ends the probe: a soft one that finds nothing cached does not fall back on
      // Syzygy tables.
      if (!GaviotaTotalCode(board, soft, &code)) return false;
    } else if (CoveredByTotalSyzygy(board.material)) {
      if (!SyzygyTotalCode(board, &code)) return false;
    } else {
      return false;
    }
  }
  *result = uint8_t(code);
  TotalAnswers.fetch_add(1, std::memory_order_relaxed);
  return true;
}

void TripleFileNames(char* text, int size) { CopyOut(JoinedNames(Triple.fileNames), text, size); }
void TotalFileNames(char* text, int size) { CopyOut(JoinedNames(Total.fileNames), text, size); }

void TripleInfo(char* text, int size) {
  CopyOut(std::to_string(Triple.wdl.size()) + " triple tables up to " + std::to_string(MaxTripleMen()) +
              " men in " + (TripleInUse ? Triple.folder : std::string("no folder")),
          text, size);
}

void TotalInfo(char* text, int size) {
  CopyOut(std::to_string(Total.dtm.size()) + " distance-to-mate and " + std::to_string(Total.dtz.size()) +
              " distance-to-zeroing tables in " + (TotalInUse ? Total.folder : std::string("no folder")),
          text, size);
}

void ResetCounters() {
  TripleProbes = 0;
  TripleAnswers = 0;
  TotalProbes = 0;
  TotalAnswers = 0;
}

void CountersText(char* text, int size) {
  // The fixed words take 48 characters and four 20-digit counts 80, so the longest line fits.
  char line[160];
  std::snprintf(line, sizeof line,
                "triple probes %" PRIu64 " answered %" PRIu64 " total probes %" PRIu64 " answered %" PRIu64,
                TripleProbes.load(), TripleAnswers.load(), TotalProbes.load(), TotalAnswers.load());
  CopyOut(line, text, size);
}

}  // namespace yorvex

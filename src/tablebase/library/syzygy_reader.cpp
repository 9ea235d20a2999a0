/*
 * Every set-up and probe of the library runs inside Guarded, so a fault in it comes back as a
 * false result. Set-up goes through GuardedInit, and ReaderFolders keeps the list last asked for,
 * so that an unchanged list costs nothing. Folders must be set before a probe can find a table,
 * and a probe that faults hands its table's file name to LeaveOutFaulted.
 */
#include "tablebase/library/syzygy_reader.h"

#include <tbprobe.h>

#include <algorithm>
#include <mutex>
#include <vector>

#include "tablebase/library/own_symbol.h"
#include "tablebase/library/quiet_stderr.h"
#include "tablebase/library/reader_faults.h"
#include "tablebase/library/reader_guard.h"
#include "tablebase/library/table_folder.h"

namespace yorvex {

namespace {

using InitFunction = bool(const char*);

InitFunction* ReaderInit() {
  // Looked up once, on the first call; a null result is kept too, so GuardedInit checks for it.
  static InitFunction* init = reinterpret_cast<InitFunction*>(
      OwnSymbol(reinterpret_cast<const void*>(&tb_probe_wdl_impl), "tb_init"));
  return init;
}

// Held around the distance probe alone; win/draw/loss probes run without it.
std::mutex DistanceLock;
std::string ReaderFolders;

// A folder list naming no folder. The reader keeps its old tables when given an
// empty list, and crashes when freed and probed, so it is pointed here instead.
constexpr const char* NoFolder = "/nonexistent-tablebase-folder";

// The reader reads every table's header as it sets the folder up.
bool GuardedInit(const std::string& folders) {
  InitFunction* init = ReaderInit();
  if (!init) return true;
  const char* list = folders.empty() ? NoFolder : folders.c_str();
  uintptr_t fault;
  return Guarded([&] { init(list); }, &fault);
}

}  // namespace

bool SetSyzygyFolders(const std::string& tripleFolder, const std::string& totalFolder) {
  // Each folder once, the triple bases' first.
  std::vector<std::string> listed;
  std::string folders;
  for (const std::string* list : {&tripleFolder, &totalFolder}) {
    for (const std::string& folder : SplitFolderList(*list)) {
      if (std::find(listed.begin(), listed.end(), folder) != listed.end()) continue;
      listed.push_back(folder);
      if (!folders.empty()) folders += FolderSeparator;
      folders += folder;
    }
  }
  // Order counts in this comparison, duplicates do not: folders A, B and then B, C give the list
  // A, B, C.
  if (folders == ReaderFolders) return true;
  // Stored before the set-up; if that faults, ForgetSyzygyFolders overwrites it, or a retry with
  // the same list would return true above without loading anything.
  ReaderFolders = folders;
  QuietStandardError quiet;
  if (GuardedInit(folders)) return true;
  ForgetSyzygyFolders();
  return false;
}

bool RestartSyzygyReader(const std::string& folder) {
  ReaderFolders = folder;
  if (GuardedInit(folder)) return true;
  ForgetSyzygyFolders();
  return false;
}

// An empty string would not do here: it equals the list made from two empty arguments, and
// SetSyzygyFolders would then skip the set-up.
void ForgetSyzygyFolders() { ReaderFolders = NoFolder; }

bool SyzygyWinDrawLoss(const RecordBoard& b, int* result) {
  unsigned wdl = TB_RESULT_FAILED;
  uintptr_t fault;
  // The two zeros are the fifty-move count and the castling rights; tb_probe_wdl fails on other
  // values.
  if (!Guarded([&] { wdl = tb_probe_wdl(b.white, b.black, b.kings, b.queens, b.rooks, b.bishops, b.knights,
                                        b.pawns, 0, 0, b.epSquare, b.whiteToMove); },
               &fault)) {
    LeaveOutFaulted(fault, TableFileName(TableKind::WinDrawLoss, b.material));
    return false;
  }
  if (wdl == TB_RESULT_FAILED) return false;
  *result = wdl == TB_WIN ? 1 : wdl == TB_LOSS ? -1 : 0;
  return true;
}

bool SyzygyTotalCode(const RecordBoard& b, int* code) {
  unsigned result = TB_RESULT_FAILED;
  uintptr_t fault;
  bool read;
  {
    std::lock_guard<std::mutex> hold(DistanceLock);
    read = Guarded([&] { result = tb_probe_root(b.white, b.black, b.kings, b.queens, b.rooks, b.bishops,
                                                b.knights, b.pawns, 0, 0, b.epSquare, b.whiteToMove, nullptr); },
                   &fault);
  }
  if (!read) {
    LeaveOutFaulted(fault, TableFileName(TableKind::DistanceToZero, b.material));
    return false;
  }
  if (result == TB_RESULT_FAILED) return false;
  // Checkmate and stalemate must be caught before the fields are unpacked: the library's checkmate
  // value carries a win in its WDL field. Mate is a loss in 0 moves, hence 3.
  if (result == TB_RESULT_CHECKMATE) {
    *code = 3;
    return true;
  }
  if (result == TB_RESULT_STALEMATE) {
    *code = 2;
    return true;
  }
  // Wins and losses spoilt by the fifty-move rule fall through to the draw code. For a loss, a
  // distance of 5 plies gives (5 + 1) / 2 = 3 moves and code 6; the cap of 252 keeps the largest
  // code at 255, which fits a byte.
  const unsigned wdl = TB_GET_WDL(result);
  if (wdl == TB_WIN) {
    *code = 1;
  } else if (wdl == TB_LOSS) {
    // Plies to the zeroing move; the loser makes every other one, its own last.
    const unsigned moves = (TB_GET_DTZ(result) + 1) / 2;
    *code = 3 + int(moves < 252 ? moves : 252);
  } else {
    *code = 2;
  }
  return true;
}

}  // namespace yorvex

#include "tablebase/library/syzygy_reader.h"

#include <tbprobe.h>

#include <algorithm>
#include <mutex>
#include <vector>

#include "tablebase/library/own_symbol.h"
#include "tablebase/library/quiet_stderr.h"
#include "tablebase/library/table_folder.h"

namespace yorvex {

namespace {

using InitFunction = bool(const char*);

InitFunction* ReaderInit() {
  static InitFunction* init = reinterpret_cast<InitFunction*>(
      OwnSymbol(reinterpret_cast<const void*>(&tb_probe_wdl_impl), "tb_init"));
  return init;
}

std::mutex DistanceLock;
std::string ReaderFolders;

// A folder list naming no folder. The reader keeps its old tables when given an
// empty list, and crashes when freed and probed, so it is pointed here instead.
constexpr const char* NoFolder = "/nonexistent-tablebase-folder";

}  // namespace

void SetSyzygyFolders(const std::string& tripleFolder, const std::string& totalFolder) {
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
  if (folders == ReaderFolders) return;
  ReaderFolders = folders;
  QuietStandardError quiet;
  if (InitFunction* init = ReaderInit()) init(folders.empty() ? NoFolder : folders.c_str());
}

void RestartSyzygyReader(const std::string& folder) {
  ReaderFolders = folder;
  if (InitFunction* init = ReaderInit()) init(folder.empty() ? NoFolder : folder.c_str());
}

void ForgetSyzygyFolders() { ReaderFolders = NoFolder; }

bool SyzygyWinDrawLoss(const RecordBoard& b, int* result) {
  const unsigned wdl = tb_probe_wdl(b.white, b.black, b.kings, b.queens, b.rooks, b.bishops,
                                    b.knights, b.pawns, 0, 0, b.epSquare, b.whiteToMove);
  if (wdl == TB_RESULT_FAILED) return false;
  *result = wdl == TB_WIN ? 1 : wdl == TB_LOSS ? -1 : 0;
  return true;
}

bool SyzygyTotalCode(const RecordBoard& b, int* code) {
  unsigned result;
  {
    std::lock_guard<std::mutex> hold(DistanceLock);
    result = tb_probe_root(b.white, b.black, b.kings, b.queens, b.rooks, b.bishops, b.knights,
                           b.pawns, 0, 0, b.epSquare, b.whiteToMove, nullptr);
  }
  if (result == TB_RESULT_FAILED) return false;
  if (result == TB_RESULT_CHECKMATE) {
    *code = 3;
    return true;
  }
  if (result == TB_RESULT_STALEMATE) {
    *code = 2;
    return true;
  }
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

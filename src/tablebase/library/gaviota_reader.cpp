/*
 * Answers distance-to-mate probes through the Gaviota library, whose state is global, so one lock
 * is held across opening, closing, resizing and probing. A probe lists each side's men, runs the
 * reader under Guarded and, on a fault, shuts it out for the rest of the process. GaviotaTotalCode
 * and GaviotaMateScore turn an answer given for White or Black into one for the side to move.
 */
#include "tablebase/library/gaviota_reader.h"

#include <gtb-probe.h>

#include <cstdio>
#include <mutex>

#include "tablebase/library/own_symbol.h"
#include "tablebase/library/quiet_stderr.h"
#include "tablebase/library/reader_faults.h"
#include "tablebase/library/reader_guard.h"
#include "tablebase/library/table_folder.h"

namespace yorvex {

namespace {

using InitFunction = char*(int verbosity, int compression, const char** paths);

InitFunction* ReaderInit() {
  static InitFunction* init =
      reinterpret_cast<InitFunction*>(OwnSymbol(reinterpret_cast<const void*>(&tb_probe_hard), "tb_init"));
  return init;
}

std::mutex ReaderLock;
const char** Paths = nullptr;
bool Open = false;
// The reader faulted inside a probe, where it may have held its own locks: it is
// never called again, not even to close it.
bool Broken = false;

// The whole cache serves the distance-to-mate probes; no win/draw/loss ones are made.
constexpr int WinDrawLossFraction = 0;

// Squares and pieces of one side, king first, each list ended by its terminator.
struct SideList {
  // Seven men and the terminator fill the eight slots; Add does not check, so a side must have no
  // more.
  unsigned squares[8];
  unsigned char pieces[8];
  int count = 0;

  void Add(int square, unsigned char piece) {
    squares[count] = unsigned(square);
    pieces[count++] = piece;
  }
  void Close() {
    squares[count] = tb_NOSQUARE;
    pieces[count] = tb_NOPIECE;
  }
};

void AddSet(SideList* list, uint64_t set, unsigned char piece) {
  for (; set; set &= set - 1) list->Add(__builtin_ctzll(set), piece);
}

void FillSide(const RecordBoard& b, uint64_t side, int king, SideList* list) {
  list->Add(king, tb_KING);
  AddSet(list, b.queens & side, tb_QUEEN);
  AddSet(list, b.rooks & side, tb_ROOK);
  AddSet(list, b.bishops & side, tb_BISHOP);
  AddSet(list, b.knights & side, tb_KNIGHT);
  AddSet(list, b.pawns & side, tb_PAWN);
  list->Close();
}

}  // namespace

void GaviotaOpen(const std::string& folder, size_t cacheBytes) {
  std::lock_guard<std::mutex> hold(ReaderLock);
  if (Broken) return;
  QuietStandardError quiet;
  // A reader still open is shut down first, its path list last, before new paths are built.
  if (Open) {
    tbcache_done();
    tb_done();
    Paths = tbpaths_done(Paths);
  }
  InitFunction* init = ReaderInit();
  if (!init) return;
  Paths = tbpaths_init();
  for (const std::string& one : SplitFolderList(folder)) Paths = tbpaths_add(Paths, one.c_str());
  init(0, tb_CP4, Paths);
  tbcache_init(cacheBytes, WinDrawLossFraction);
  Open = true;
}

void GaviotaClose() {
  std::lock_guard<std::mutex> hold(ReaderLock);
  if (!Open) return;
  QuietStandardError quiet;
  tbcache_done();
  tb_done();
  Paths = tbpaths_done(Paths);
  Open = false;
}

bool GaviotaSetCache(size_t cacheBytes) {
  std::lock_guard<std::mutex> hold(ReaderLock);
  if (!Open) return false;
  return tbcache_restart(cacheBytes, WinDrawLossFraction) != 0;
}

namespace {

enum class Read { Answered, NotFound, Faulted };

Read Probe(const RecordBoard& b, bool soft, unsigned* info, unsigned* plies) {
  SideList white, black;
  FillSide(b, b.white, b.whiteKing, &white);
  FillSide(b, b.black, b.blackKing, &black);
  const unsigned stm = b.whiteToMove ? tb_WHITE_TO_MOVE : tb_BLACK_TO_MOVE;
  // The board's 0 for no en passant square becomes the reader's own marker.
  const unsigned ep = b.epSquare ? b.epSquare : unsigned(tb_NOSQUARE);
  *info = tb_UNKNOWN;
  *plies = 0;
  int found = 0;
  uintptr_t fault;
  std::lock_guard<std::mutex> hold(ReaderLock);
  // Tested under the lock: another thread's probe may have faulted while this one waited.
  if (!Open) return Read::NotFound;
  const bool read = Guarded(
      [&] {
        found = soft ? tb_probe_soft(stm, ep, tb_NOCASTLE, white.squares, black.squares, white.pieces,
                                     black.pieces, info, plies)
                     : tb_probe_hard(stm, ep, tb_NOCASTLE, white.squares, black.squares, white.pieces,
                                     black.pieces, info, plies);
      },
      &fault);
  if (!read) {
    // Both are set before the lock is released: later probes find the reader closed, and
    // GaviotaOpen refuses to reopen it.
    Open = false;
    Broken = true;
    LeaveOutFaulted(fault, TableFileName(TableKind::DistanceToMate, b.material), false);
    std::printf("info string Gaviota tables left out until the engine restarts: their reader faulted\n");
    std::fflush(stdout);
    return Read::Faulted;
  }
  return found ? Read::Answered : Read::NotFound;
}

}  // namespace

// The code is seen from the side to move: 1 is a win, 2 a draw, 3 and up a loss with its distance.
// A soft miss does not put the table out, since the block may merely not be cached.
bool GaviotaTotalCode(const RecordBoard& b, bool soft, int* code) {
  unsigned info, plies;
  const Read read = Probe(b, soft, &info, &plies);
  // A sound table answers every legal position; one that cannot has a block its
  // reader cannot decode.
  if (read == Read::NotFound && !soft && !Broken)
    LeaveOutUnreadable(TableFileName(TableKind::DistanceToMate, b.material));
  if (read != Read::Answered) return false;
  if (info == tb_DRAW) {
    *code = 2;
    return true;
  }
  if (info != tb_WMATE && info != tb_BMATE) return false;
  // Equal when the winner is the mover: Black to move and tb_BMATE compare false with false, which
  // is a win.
  const bool moverWins = (info == tb_WMATE) == b.whiteToMove;
  if (moverWins) {
    *code = 1;
  } else {
    // Plies to mate round up to moves: 10 plies give 5 and code 8. The cap of 252 keeps the code
    // within 255, the most TotalScore's byte can hold.
    const unsigned moves = (plies + 1) / 2;
    *code = 3 + int(moves < 252 ? moves : 252);
  }
  return true;
}

bool GaviotaMateScore(const RecordBoard& b, int* score) {
  unsigned info, plies;
  if (Probe(b, false, &info, &plies) != Read::Answered) return false;
  if (info == tb_DRAW) {
    *score = 0;
    return true;
  }
  if (info != tb_WMATE && info != tb_BMATE) return false;
  // Nearer mates score higher for the winner, and the negated value is less bad for the loser the
  // later the mate comes.
  const int distance = MateScoreBase - int(plies);
  *score = (info == tb_WMATE) == b.whiteToMove ? distance : -distance;
  return true;
}

}  // namespace yorvex

/*
 * Turns the state of a search into protocol lines and sends them out. Node and tablebase-hit
 * counts are summed over the threads on demand, while scores, moves and depths come from the root
 * results the search keeps. The periodic check calls ReportTime for the counters alone; the other
 * four reports reach the search through the Reports table. In ReportLines the principal variation
 * is built before the score text, because a line that ends in mate corrects the distance shown.
 */
#include "frontend/reports.h"

#include <algorithm>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/attack_state.h"
#include "board/make.h"
#include "board/movetext.h"
#include "board/position.h"
#include "eval/evaluate.h"
#include "frontend/line_builder.h"
#include "frontend/mate_line.h"
#include "frontend/principal_variation.h"
#include "frontend/report_options.h"
#include "movegen/gen.h"
#include "movegen/picker.h"
#include "platform/cpu_count.h"
#include "platform/output.h"
#include "platform/process_clock.h"
#include "search/root_results.h"
#include "search/search.h"
#include "search/search_options.h"
#include "search/session.h"
#include "search/strength.h"
#include "search/wdl.h"
#include "smp/threads.h"
#include "tables/tt.h"

namespace {

// Has to hold a full 2048-byte principal variation plus the figures put in front of it.
constexpr int LineSize = 4096;

int64_t NodesPerSecond(uint64_t nodes, int64_t millis) {
  // Dividing first keeps the product small but rounds down to whole thousands: 5999 nodes in 2 ms
  // give 2999 * 1000 = 2999000. Under one millisecond the rate is 0, which also avoids a division
  // by zero.
  return millis > 0 ? int64_t(nodes / uint64_t(millis)) * 1000 : 0;
}

// The process's share of all processors over the search, in permille.
int CpuLoad(int64_t cpuMillis, int64_t wallMillis) {
  if (wallMillis <= 0 || cpuMillis <= 0) return 0;
  // For example, 6000 ms of processor time over 2000 ms on 4 processors is 6000000 / 8000 = 750.
  const int64_t load = 1000 * cpuMillis / (wallMillis * MachineProcessorCount());
  return int(std::min<int64_t>(load, 1000));
}

}  // namespace

uint64_t SearchNodes(const Position* pos) {
  return ThreadNodeSum(pos);
}

uint64_t SearchTBHits(const Position* pos) { return ThreadTBHitSum(pos); }

char* ScoreText(int score, char* buf) {
  // The winning side's constant is 64 higher, which rounds its distance up: 29808 gives 256 / 128
  // = mate 2, while -29872 gives -128 / 128 = mate -1. RootTBDraw zeroes only scores between the
  // thresholds.
  if (score > MateReportThreshold)
    std::snprintf(buf, 16, "mate %d", (30064 - score) / 128);
  else if (score < -MateReportThreshold)
    std::snprintf(buf, 16, "mate %d", (-score - 30000) / 128);
  else
    std::snprintf(buf, 16, "cp %d", RootTBDraw ? 0 : score);
  return buf;
}

void ReportTime(Position* pos, int64_t elapsed) {
  VerboseReports = true;
  const uint64_t nodes = SearchNodes(pos);
  const uint64_t hits = SearchTBHits(pos);
  const int64_t cpu = ProcessMillis() - SearchStartCpu;
  const int hashFull = DoHashFull ? HashFull(uint64_t(elapsed) + nodes + uint64_t(cpu)) : 0;
  NoteInfoTime(elapsed);
  const int64_t millis = elapsed / 1000;

  LineBuilder<LineSize> line;
  line.Add("info time %" PRId64 " nodes %" PRIu64 " nps %" PRId64, millis, nodes,
           NodesPerSecond(nodes, millis));
  // A zero figure is left out here, whereas ReportLines prints it whenever DoHashFull is on.
  if (hashFull) line.Add(" hashfull %d", hashFull);
  if (hits) line.Add(" tbhits %" PRIu64, hits);
  line.Add(" cpuload %d\n", CpuLoad(cpu, millis));
  SendOutput("%s", line.text);
}

void ReportIterationDepth(int plies) { SendOutput("info depth %d\n", plies); }

void ReportCurrentMove(Move move, int number) {
  char text[8];
  SendOutput("info currmove %s currmovenumber %d\n", MoveToText(move, text), number);
}

void ReportLines(Position* pos, int64_t elapsed, int lower, int score, int upper) {
  VerboseReports = true;
  const uint64_t nodes = SearchNodes(pos);
  const uint64_t hits = SearchTBHits(pos);
  const int64_t millis = elapsed / 1000;
  const int64_t nps = NodesPerSecond(nodes, millis);
  const int deepest = IterationSelDepth();
  const int hashFull = DoHashFull ? HashFullFirstEntries() : 0;

  PVLine single[2] = {{RootBestMove, score, lower, upper, RootDepth}, {}};
  const bool many = LinesInForce() > 1 && MultiPVSearchRunning;
  const PVLine* lines = many ? MultiPVLines : single;
  const int count = many ? LinesInForce() : 1;

  // The first empty slot ends the list, so fewer lines than requested may appear, and none while
  // there is no best move.
  for (int i = 0; i < count && lines[i].move != NoMove; ++i) {
    const PVLine& slot = lines[i];
    char pv[2048];
    int matedAfter = 0;
    PrincipalVariationText(pos, slot.move, pv, sizeof pv, slot.score, &matedAfter);
    char scoreText[16];
    const int shown = ShownMateScore(slot.score, matedAfter);
    ScoreText(shown, scoreText);
    // The bound is judged on the raw score, since the window is in the same terms; the corrected
    // one serves only the score text and the WDL figures. With a window of 20 to 60, a score of 20
    // is an upperbound and 60 a lowerbound.
    const char* bound = slot.score <= slot.lower   ? " upperbound"
                        : slot.score >= slot.upper ? " lowerbound"
                                                   : "";
    LineBuilder<LineSize> line;
    line.Add("info multipv %d time %" PRId64 " nodes %" PRIu64 " nps %" PRId64, i + 1, millis,
             nodes, nps);
    if (hits) line.Add(" tbhits %" PRIu64, hits);
    // Never below the line's own depth: its root move was searched to it.
    const int selDepth = std::max(deepest, slot.depth / 2);
    // The model is only worked out while its figures are shown.
    WdlText wdl{};
    // wdl.text is printed below in either case, so it must be empty when this call is skipped.
    if (ShowWDL) WdlSuffix(ReportedWdl(shown, WdlMaterial(pos), RootTBDraw), &wdl);
    // Depths are stored in half plies: 24 prints as 12.
    line.Add(" score %s%s%s depth %d seldepth %d", scoreText, wdl.text, bound, slot.depth / 2, selDepth);
    if (DoHashFull) line.Add(" hashfull %d", hashFull);
    // A mate score whose line does not reach the mate (a window bound in the mate range, or
    // a mate the tables keep too little of) is shown without a line rather than a false one.
    if (std::abs(slot.score) > MateReportThreshold && matedAfter == 0)
      line.Add("\n");
    else
      line.Add(" pv %s\n", pv);
    SendOutput("%s", line.text);
  }
}

void ReportBestMove(Position* pos, Move best, Move ponder, uint64_t keyAfterBest) {
  if (best == NoMove) {
    // A root without a legal move still has a score: the GUI learns it is mate or stalemate.
    ComputeAttacks(pos);
    // If legal moves exist, no score is invented and only the NULL move line goes out.
    if (!HasLegalMove(pos)) {
      const bool mated = InCheck(pos);
      WdlText wdl;
      SendOutput("info depth 0 score %s%s\n", mated ? "mate 0" : "cp 0",
                 WdlSuffix(mated ? CertainLoss : CertainDraw, &wdl));
    }
    SendOutput("bestmove NULL\n");
    return;
  }
  // The key prints as a signed number, so one with its top bit set appears negative.
  if (SendHash) SendOutput("hash %lld\n", static_cast<long long>(keyAfterBest));
  // Two buffers, because both texts must still exist when the single output call reads them.
  char bestText[8], replyText[8];
  SendOutput("bestmove %s ponder %s\n", MoveToText(best, bestText), MoveToText(ponder, replyText));
}

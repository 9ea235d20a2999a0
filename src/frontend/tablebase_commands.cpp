/*
 * Answers tablebase queries about the current position, each with one output line even when the
 * position is invalid or the probe fails. Attacks are computed before each probe, and only for a
 * valid position. The main line is read back from the ply states above the current one after the
 * walk.
 */
#include "frontend/tablebase_commands.h"

#include <cstring>
#include <string>

#include "board/attack_state.h"
#include "board/fen.h"
#include "board/movetext.h"
#include "platform/output.h"
#include "tablebase/probe.h"
#include "tablebase/root_decision.h"

namespace {

constexpr int32_t NoValue = -100;

// The walk of the main line uses the key history; the next search expects it intact.
struct KeyHistorySave {
  uint64_t count;
  uint64_t keys[KeyHistorySize];
};
// There is one slot, so a second save before the restore would lose the first.
KeyHistorySave Saved;

void SaveKeys(const Position* pos) {
  Saved.count = pos->keyCount;
  std::memcpy(Saved.keys, pos->keyHistory, sizeof Saved.keys);
}

void RestoreKeys(Position* pos) {
  pos->keyCount = Saved.count;
  std::memcpy(pos->keyHistory, Saved.keys, sizeof Saved.keys);
}

}  // namespace

void TripleLookupCommand(Position* pos) {
  int32_t value = NoValue;
  if (PositionValid) {
    ComputeAttacks(pos);
    // Reset on a miss, so nothing the probe may have left in value is printed.
    if (!TripleProbe(pos, &value, false, true)) value = NoValue;
  }
  SendOutput("YorvexTripleValue %d\n", value);
}

void TotalLookupCommand(Position* pos) {
  int32_t value = NoValue;
  if (PositionValid) {
    ComputeAttacks(pos);
    if (!TotalProbe(pos, &value)) value = NoValue;
  }
  SendOutput("YorvexTotalValue %d\n", value);
}

void MainLineCommand(Position* pos) {
  int32_t r = 0;
  if (PositionValid) {
    ComputeAttacks(pos);
    if (!TotalProbe(pos, &r)) r = 0;
  }
  if (r == 0) {
    SendOutput("info string Failure in main_line\n");
    return;
  }
  SaveKeys(pos);
  TBMainLine(pos);
  RestoreKeys(pos);

  std::string line = "mainline (";
  // 1 is a win, 2 a draw, and from 3 on a loss with r - 3 as its number: 7 prints L4.
  line += r == 1 ? 'W' : r == 2 ? 'D' : 'L';
  if (r >= 3) line += std::to_string(r - 3);
  line += "): ";
  const PlyState* end = pos->stateBase + StateStackSize;
  // The restore above touched only the keys, so the moves are still here; a zero move or the
  // stack's end stops the reading.
  for (const PlyState* s = pos->state + 1; s < end && s->move; ++s) {
    char text[8];
    line += MoveToText(s->move, text);
    line += ' ';
  }
  SendOutput("%s\n", line.c_str());
}

/*
 * Runs a reporting evaluation of the current position and prints its terms as opening and endgame
 * pairs, followed by the material figures and the final scores. A position that is not valid gets
 * one info line and is not evaluated.
 */
#include "frontend/eval_command.h"

#include "board/fen.h"
#include "board/position.h"
#include "eval/evaluate.h"
#include "eval/packed.h"
#include "platform/output.h"

namespace {

void PrintPair(const char* name, int32_t word) {
  SendOutput("%s opening %d endgame %d\n", name, OpeningOf(word), EndgameOf(word));
}

}  // namespace

void EvalCommand(Position* pos) {
  if (!PositionValid) {
    SendOutput("info string no valid position to evaluate\n");
    return;
  }
  EvalReport report;
  EvaluateForReport(pos, &report);
  SendOutput("phase %d\n", report.phase);
  PrintPair("pst", report.pst);
  PrintPair("pawns", report.pawns);
  // A pawn ending prints one marker line in place of the four piece-related pairs.
  if (report.pawnEnding) {
    SendOutput("pawn ending\n");
  } else {
    PrintPair("pieces", report.pieces);
    PrintPair("mobility", report.mobility);
    PrintPair("king safety", report.kingSafety);
    PrintPair("passed pawns", report.passedPawns);
  }
  SendOutput("material value %d scale %d flags 0x%02x\n", report.material, report.evalScale, report.materialFlags);
  // The second score comes from the position's state, not the report, so it is read after
  // EvaluateForReport.
  SendOutput("final white %d stm %d\n", report.whiteScore, pos->state->eval);
}

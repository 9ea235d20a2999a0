// The staged move picker: one move at a time, best candidates first.
#pragma once

#include <cstdint>

#include "board/position.h"
#include "board/types.h"
#include "movegen/gen.h"

// Stages. Normal mode runs 0..6, capture-and-check mode 7..10, a prepared list 11, the
// low-depth mode 12..16. The searches read the stage (5 = quiet moves, <= 7 = normal mode).
enum PickerStage : uint32_t {
  StageHash = 0,
  StageGenCaptures = 1,
  StageGoodCaptures = 2,
  StageKiller1 = 3,  // while the first killer is out
  StageKiller2 = 4,
  StageQuiet = 5,
  StageBadCaptures = 6,
  StageCheckHash = 7,
  StageCheckGenCaptures = 8,
  StageCheckCaptures = 9,
  StageChecks = 10,
  StagePrepared = 11,
  StageLowHash = 12,
  StageLowGenCaptures = 13,
  StageLowCaptures = 14,
  StageLowChecks = 15,
  StageGainMoves = 16,
  StageExhausted = 17,
};

struct MovePicker {
  uint32_t stage;
  int32_t margin;      // gain threshold of the low-depth mode
  uint32_t badCount;   // deferred captures so far
  uint32_t hashMove;   // low 15 bits, or 0
  uint32_t index;      // next entry of moves (of badCaptures in stage 6)
  Bitboard targets;    // capture targets of the capture-and-check mode
  Move moves[MaxMoves];
  Move badCaptures[MaxMoves + 1];
  // What the entry stages actually handed out, so the later stages skip exactly those.
  Move servedHash;
  Move servedKiller1;
  Move servedKiller2;
};

// Preparing a picker: the mode, the hash move and the mode's parameter.
inline void StartNormalPicker(MovePicker* mp, Move hashMove) {
  mp->stage = StageHash;
  mp->hashMove = hashMove & MoveIdentityMask;
}
inline void StartCaptureCheckPicker(MovePicker* mp, Move hashMove, Bitboard targets) {
  mp->stage = StageCheckHash;
  mp->hashMove = hashMove & MoveIdentityMask;
  mp->targets = targets;
}
inline void StartLowDepthPicker(MovePicker* mp, Move hashMove, int margin) {
  mp->stage = StageLowHash;
  mp->hashMove = hashMove & MoveIdentityMask;
  mp->margin = margin;
}
// Serves mp->moves, which the caller has filled and 0-terminated, in order.
inline void StartPreparedPicker(MovePicker* mp) {
  mp->stage = StagePrepared;
  mp->index = 0;
  mp->hashMove = 0;
}

// The next move, 0 when the stages are exhausted (and on every later call).
template <Color Us>
Move NextMove(Position* pos, MovePicker* mp);
Move NextMove(Position* pos, MovePicker* mp);

// Whether a move from elsewhere (hash table, killers) can be played here as it stands:
// the piece, the destination, and a kind that fits the piece. Pins are not tested.
template <Color Us>
bool IsPseudoLegal(const Position* pos, Move m);
bool IsPseudoLegal(const Position* pos, Move m);

// Drops the entries whose identity equals a, b or c (0 drops nothing), then sorts the rest
// by descending word. end points at the terminating 0; the list stays 0-terminated.
// Returns the new end.
Move* SortQuietMoves(Move* begin, Move* end, Move a, Move b, Move c);

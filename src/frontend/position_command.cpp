#include "frontend/position_command.h"

#include <cstring>

#include "board/attack_state.h"
#include "board/blanks.h"
#include "board/castling.h"
#include "board/fen.h"
#include "board/make.h"
#include "board/movetext.h"
#include "board/position.h"
#include "eval/tablebase_hook.h"
#include "frontend/startup.h"
#include "movegen/history.h"
#include "movegen/perft.h"
#include "platform/output.h"

namespace {

// A game longer than the state stack keeps its most recent records: enough for the
// fifty-move window of the repetition test, with room above for what runs on the root.
constexpr int KeptRecords = 256;
constexpr int RebaseAt = StateStackSize - 256;


const char* SkipBlanks(const char* p) {
  while (IsBlank(*p)) ++p;
  return p;
}

size_t WordLength(const char* p) {
  size_t n = 0;
  while (p[n] && !IsBlank(p[n])) ++n;
  return n;
}

bool WordIs(const char* p, const char* word) {
  const size_t n = std::strlen(word);
  return std::strncmp(p, word, n) == 0 && (p[n] == 0 || IsBlank(p[n]));
}

void RebaseIfFull(Position* pos) {
  const long current = pos->state - pos->stateBase;
  if (current < RebaseAt) return;
  std::memmove(static_cast<void*>(pos->stateBase), pos->state - (KeptRecords - 1),
               KeptRecords * sizeof(PlyState));
  pos->state = pos->stateBase + (KeptRecords - 1);
}

[[noreturn]] void BadMove(const char* word, size_t length) {
  FatalInput("moves? %.*s\n", int(length), word);
}

// The move must be one of the generated moves and must not leave the mover's king attacked.
void PlayMove(Position* pos, const char* word, size_t length) {
  if (length < 4 || !IsMoveText(word)) BadMove(word, length);
  // The promotion letter counts only in a word of exactly five characters.
  char text[6] = {word[0], word[1], word[2], word[3], length == 5 ? word[4] : char(0), 0};
  const Move wanted = TextToMove(pos, text);

  ComputeAttacks(pos);
  Move list[PerftListSize];
  Move* end = PseudoLegalAfterAttacks(pos, list);
  Move found = NoMove;
  for (Move* m = list; m < end; ++m)
    if (wanted != NoMove && SameMove(*m, wanted)) found = *m & MoveIdentityMask;
  if (found == NoMove) BadMove(word, length);

  RebaseIfFull(pos);
  Make(pos, found);
  if (!MoverKingSafe(pos)) BadMove(word, length);
  pos->keyCount = 0;
}

void PlayMoves(Position* pos, const char* p) {
  for (p = SkipBlanks(p); *p; p = SkipBlanks(p)) {
    const size_t length = WordLength(p);
    PlayMove(pos, p, length);
    p += length;
  }
}

}  // namespace

void PositionCommand(Position* pos, const char* text) {
  PollCounter = 0;
  SearchTBProbing = 1;
  const char* movesAt = std::strstr(text, "moves");

  const char* p = SkipBlanks(text);
  if (WordIs(p, "startpos")) {
    ParseFen(pos, StartFen);
    p = SkipBlanks(p + 8);
  }
  if (WordIs(p, "fen")) p = ParseFen(pos, p + 3);

  pos->keyCount = 0;
  SetCastleMasks();

  if (movesAt) {
    p = SkipBlanks(p);
    const char* list = nullptr;
    if (*p == 'm') {
      if (WordIs(p, "moves")) list = p + 5;
    } else {
      SendOutput("info string The GUI with you owns not strict FEN compliantcy. Demand anew!\n");
      list = movesAt + 5;
    }
    // Moves on a position that failed validation would run on a broken board.
    if (list && PositionValid) PlayMoves(pos, list);
  }

  pos->height = 0;
  if (NewGameFlag) ClearGain();
  if (PositionValid) ComputeAttacks(pos);
}

int32_t Chess960Handler(int32_t value) {
  RederiveCastling(&RootPosition);
  return value;
}

/*
 * Converts between move words and coordinate text. The text holds two squares and at most a
 * promotion letter, so TextToMove takes castling and en passant from the position, which must be
 * the one before the move.
 */
#include "board/movetext.h"
#include "board/board_options.h"

char* MoveToText(Move m, char* buf) {
  if (m == NoMove) {
    buf[0] = 'N', buf[1] = 'U', buf[2] = 'L', buf[3] = 'L', buf[4] = 0;
    return buf;
  }
  const int from = MoveFrom(m), to = MoveTo(m);
  char* p = buf;
  *p++ = char('a' + FileOf(from));
  *p++ = char('1' + RankOf(from));
  *p++ = char('a' + FileOf(to));
  *p++ = char('1' + RankOf(to));
  // The kind indexes the string: 4 gives n, 7 gives q.
  if (MoveKindOf(m) >= KindPromoKnight) *p++ = "0123nbrq"[MoveKindOf(m)];
  *p = 0;
  return buf;
}

bool IsMoveText(const char* word) {
  // A terminating zero fails its range test and ends the check, so a short word is not read past
  // its end.
  for (int i = 0; i < 4; i += 2)
    if (word[i] < 'a' || word[i] > 'h' || word[i + 1] < '1' || word[i + 1] > '8') return false;
  return true;
}

Move TextToMove(const Position* pos, const char* text) {
  for (int i = 0; i < 4; ++i)
    if (text[i] == 0) return NoMove;  // never read past a short word
  // Masked so that text a caller did not check still gives squares on the board.
  const int from = ((text[0] - 'a') + 8 * (text[1] - '1')) & 63;
  const int to = ((text[2] - 'a') + 8 * (text[3] - '1')) & 63;
  Move m = MakeMove(from, to);
  // a1a1 encodes as 0, the same word as NoMove.
  if (m == NoMove) return NoMove;

  const uint8_t mover = pos->board[from];
  if (mover == WhiteKing || mover == BlackKing) {
    if (UCI_Chess960) {
      const uint8_t ownRook = pos->whiteToMove ? WhiteRook : BlackRook;
      // Here e1g1 stays a normal king move unless the king's own rook stands on g1.
      if (pos->board[to] == ownRook) m = MakeMove(from, to, KindCastle);
    } else if (FileOf(from) - FileOf(to) == 2 || FileOf(to) - FileOf(from) == 2) {
      m = MakeMove(from, to, KindCastle);
    }
  }
  // epSquare 0 means none but is also a1, so a pawn reaching a1 must not match it.
  if (to != 0 && to == pos->state->epSquare && (mover == WhitePawn || mover == BlackPawn))
    m = MakeMove(from, to, KindEnPassant);

  switch (text[4]) {
    case 'n': m |= Move(KindPromoKnight) << MoveKindShift; break;
    case 'b': m |= Move(KindPromoBishop) << MoveKindShift; break;
    case 'r': m |= Move(KindPromoRook) << MoveKindShift; break;
    case 'q': m |= Move(KindPromoQueen) << MoveKindShift; break;
    default: break;
  }
  return m;
}

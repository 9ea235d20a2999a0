/*
 * Hands out moves one per call through a stage machine, so a list is generated only when the moves
 * before it are used up. PickNext resumes at the stored stage, and a stage that yields nothing
 * falls through to the next. Hash and killer moves come from outside the generators, so
 * IsPseudoLegal vets them, and those served are recorded for later stages to skip. Successive
 * generators overwrite the same moves array, so each list must be drained first. The current ply's
 * enemy attack set must be ready, because the king tests read it.
 */
#include "movegen/picker.h"

#include <cassert>

#include "board/attacks.h"
#include "board/board_options.h"
#include "board/castling.h"
#include "board/child_prefetch.h"
#include "board/move_class.h"
#include "board/side.h"
#include "movegen/see.h"
#include "movegen/take_greatest.h"
#include "platform/wide_clones.h"

namespace {

// The largest word from index on; index moves past it.
Move TakeBest(MovePicker* mp) {
  Move* cursor = mp->moves + mp->index;
  const Move best = TakeGreatest(cursor);
  mp->index = uint32_t(cursor - mp->moves);
  return best;
}

// The next list entry that is not the served hash move; stays on the 0 at the end.
Move NextListed(MovePicker* mp) {
  // The index stays put on the terminator, so calls after the end keep returning 0.
  for (;;) {
    const Move m = mp->moves[mp->index];
    if (m == NoMove) return NoMove;
    ++mp->index;
    if (!mp->servedHash || !SameMove(m, mp->servedHash)) return m;
  }
}

// A hash move that was refused leaves servedHash at 0, and then nothing is skipped.
Move NextBestCapture(MovePicker* mp) {
  for (;;) {
    const Move m = TakeBest(mp);
    if (m == NoMove || !mp->servedHash || !SameMove(m, mp->servedHash)) return m;
  }
}

// The squares from a to b on one line, both included.
Bitboard Span(int a, int b) { return Interpose[a][b] | Bit(a); }

// Here the destination is the square of the castling rook, not the square where the king lands.
template <Color Us>
bool Chess960CastleFits(const Position* pos, int from, int to) {
  using S = Side<Us>;
  const int home = S::HomeRankBase;
  if (pos->board[from] != S::King || pos->board[to] != S::Rook) return false;
  if (from != home + Chess960KingFile || RankOf(to) != RankOf(home)) return false;
  const bool kingSide = from < to;
  const int right = kingSide ? (Us == White ? 1 : 4) : (Us == White ? 2 : 8);
  const uint8_t rookFile = kingSide ? Chess960KingRookFile : Chess960QueenRookFile;
  // The right alone is not enough: the rook must stand on the file recorded for that side, or
  // another rook on the home rank would pass.
  if (!(pos->state->castling & right) || FileOf(to) != rookFile) return false;
  const int kingTo = home + (kingSide ? 6 : 2);
  const int rookTo = home + (kingSide ? 5 : 3);
  // King and rook are lifted off first, since either may cross or land on the square the other is
  // leaving.
  const Bitboard others = pos->occupied & ~Bit(from) & ~Bit(to);
  if ((Span(to, rookTo) | Span(from, kingTo)) & others) return false;
  // The king's own square too: castling out of check is never legal.
  return !(Span(from, kingTo) & S::EnemyAttacks(pos->state));
}

template <Color Us>
bool StandardCastleFits(const Position* pos, int from, int to) {
  using S = Side<Us>;
  const int home = S::HomeRankBase;
  if (from != home + 4 || pos->board[from] != S::King) return false;
  const Bitboard attacked = S::EnemyAttacks(pos->state);
  if (to == home + 6) {
    return (pos->state->castling & (Us == White ? 1 : 4)) && pos->board[home + 7] == S::Rook &&
           !(pos->occupied & (Bit(home + 5) | Bit(home + 6))) &&
           !(attacked & (Bit(home + 4) | Bit(home + 5) | Bit(home + 6)));
  }
  // The square home + 1 must be empty for the rook to pass but may be attacked, because the king
  // only crosses home + 3 and lands on home + 2.
  if (to == home + 2) {
    return (pos->state->castling & (Us == White ? 2 : 8)) && pos->board[home] == S::Rook &&
           !(pos->occupied & (Bit(home + 1) | Bit(home + 2) | Bit(home + 3))) &&
           !(attacked & (Bit(home + 2) | Bit(home + 3) | Bit(home + 4)));
  }
  return false;
}

template <Color Us>
bool PawnMoveFits(const Position* pos, int from, int to, int kind) {
  using S = Side<Us>;
  // The squares from which our pawn attacks the destination are those an enemy pawn standing there
  // would attack, hence the opposite colour's table.
  const Bitboard behind = Us == White ? PawnAttacksBlack[to] : PawnAttacksWhite[to];
  // The test against 0 keeps a move to square 0 from matching an epSquare of 0.
  if (kind == KindEnPassant)
    return to != 0 && to == pos->state->epSquare && (behind & Bit(from)) &&
           pos->board[to] == NoPiece;
  // A promotion kind and arrival on the last rank must come together: a plain push to that rank is
  // refused, and so is a promotion word elsewhere.
  const bool lastRank = S::RelativeRankOf(to) == 7;
  if (lastRank != (kind >= KindPromoKnight) || kind == KindCastle || kind == 2) return false;
  if (behind & Bit(from)) return pos->board[to] != NoPiece;  // own pieces were refused before
  if (pos->board[to] != NoPiece) return false;
  if (to == from + S::Up) return true;
  // A double push needs both squares empty. With S::Up of 8, a pawn going from 12 to 28 also needs
  // 20 free.
  return to == from + 2 * S::Up && S::RelativeRankOf(from) == 1 &&
         pos->board[from + S::Up] == NoPiece;
}

}  // namespace

template <Color Us>
bool IsPseudoLegal(const Position* pos, Move m) {
  using S = Side<Us>;
  const int from = MoveFrom(m), to = MoveTo(m), kind = MoveKindOf(m);
  const uint8_t piece = pos->board[from];
  const bool own = Us == White ? IsWhitePiece(piece) : IsBlackPiece(piece);
  if (!own || pos->board[to] == S::EnemyKing) return false;

  // This must precede the refusal of own pieces, because the destination holds our own rook.
  if (kind == KindCastle && UCI_Chess960) return Chess960CastleFits<Us>(pos, from, to);
  if (Bit(to) & S::OwnPieces(pos)) return false;
  if (piece == S::Pawn) return PawnMoveFits<Us>(pos, from, to, kind);
  if (piece == S::King) {
    if (kind == KindCastle) return StandardCastleFits<Us>(pos, from, to);
    return kind == KindNormal && (KingAttacks[from] & Bit(to)) &&
           !(S::EnemyAttacks(pos->state) & Bit(to));
  }
  if (kind != KindNormal) return false;
  Bitboard reach;
  // Masking with 7 folds both colours onto the White codes; the colour was settled above.
  switch (piece & 7) {
    case WhiteKnight: reach = KnightAttacks[from]; break;
    case WhiteLightBishop:
    case WhiteDarkBishop: reach = BishopAttacks(from, pos->occupied); break;
    case WhiteRook: reach = RookAttacks(from, pos->occupied); break;
    case WhiteQueen: reach = QueenAttacks(from, pos->occupied); break;
    default: return false;
  }
  return reach & Bit(to);
}

namespace {

// A killer is served only as the quiet move it was: no capture, pseudo-legal here.
// En passant and promotion words come with the captures, so they are never served here.
template <Color Us>
Move KillerFits(const Position* pos, const MovePicker* mp, Move killer) {
  // Comparing with the stored hash move loses nothing if it was refused, since the same move would
  // fail IsPseudoLegal below as well.
  if (killer == NoMove || SameMove(killer, mp->hashMove)) return NoMove;
  if (MoveKindOf(killer) != KindNormal && MoveKindOf(killer) != KindCastle) return NoMove;
  if (mp->servedKiller1 && SameMove(killer, mp->servedKiller1)) return NoMove;
  if (IsCapture(pos, killer) || !IsPseudoLegal<Us>(pos, killer)) return NoMove;
  return killer;
}

// The start functions leave these fields unset, so the entry stage of each mode must come through
// here before any later stage reads them. The index is not reset here but when the captures are
// generated.
template <Color Us>
Move ServeHash(const Position* pos, MovePicker* mp) {
  mp->servedHash = NoMove;
  mp->servedKiller1 = NoMove;
  mp->servedKiller2 = NoMove;
  mp->badCount = 0;
  if (mp->hashMove && IsPseudoLegal<Us>(pos, mp->hashMove)) mp->servedHash = mp->hashMove;
  return mp->servedHash;
}

template <Color Us>
__attribute__((always_inline)) inline Move PickNext(Position* pos, MovePicker* mp) {
  using S = Side<Us>;
  switch (mp->stage) {
    case StageHash:
      // The stage advances before the return, so the next call goes on to generation. If the hash
      // move ends the search of this node, no list is ever built.
      mp->stage = StageGenCaptures;
      if (Move m = ServeHash<Us>(pos, mp)) return m;
      [[fallthrough]];
    case StageGenCaptures:
      mp->stage = StageGoodCaptures;
      mp->index = 0;
      GenCaptures<Us>(pos, mp->moves, S::EnemyPieces(pos));
      [[fallthrough]];
    case StageGoodCaptures:
      while (Move m = NextBestCapture(mp)) {
        // A nonzero class skips the exchange test. By the CaptureScore classes, knight takes
        // bishop (1 against 1) gives class 1 and goes out at once, while rook takes pawn (0
        // against 2) gives class 0 and must pass SeeSafe.
        if ((m & CaptureClassMask) || SeeSafe<Us>(pos, m)) return m;
        // Deferred captures need their own array because the quiet moves will overwrite moves.
        // They keep the descending order in which they were taken.
        mp->badCaptures[mp->badCount++] = m;
      }
      mp->stage = StageKiller1;
      if (Move k = KillerFits<Us>(pos, mp, pos->state->killer1)) return mp->servedKiller1 = k;
      [[fallthrough]];
    case StageKiller1:
      mp->stage = StageKiller2;
      if (Move k = KillerFits<Us>(pos, mp, pos->state->killer2)) return mp->servedKiller2 = k;
      [[fallthrough]];
    case StageKiller2: {
      mp->stage = StageQuiet;
      mp->index = 0;
      Move* end = GenQuiet<Us>(pos, mp->moves);
      // The served moves are dropped here once, so the quiet stage can walk the list without
      // comparing.
      SortQuietMoves(mp->moves, end, mp->servedHash, mp->servedKiller1, mp->servedKiller2);
      if (mp->moves[0]) PrefetchChild<Us>(pos, mp->moves[0]);
    }
      [[fallthrough]];
    case StageQuiet:
      if (Move m = mp->moves[mp->index]) {
        // The next one's loads overlap this move's search.
        if (const Move next = mp->moves[++mp->index]) PrefetchChild<Us>(pos, next);
        return m;
      }
      // The array has one entry more than MaxMoves to leave room for this terminator.
      mp->badCaptures[mp->badCount] = NoMove;
      mp->stage = StageBadCaptures;
      mp->index = 0;
      [[fallthrough]];
    case StageBadCaptures:
      if (Move m = mp->badCaptures[mp->index]) {
        ++mp->index;
        return m;
      }
      return NoMove;

    case StageCheckHash:
      mp->stage = StageCheckGenCaptures;
      if (Move m = ServeHash<Us>(pos, mp)) return m;
      [[fallthrough]];
    case StageCheckGenCaptures:
      mp->stage = StageCheckCaptures;
      mp->index = 0;
      GenCaptures<Us>(pos, mp->moves, mp->targets);
      [[fallthrough]];
    case StageCheckCaptures:
      // This mode defers nothing: captures go out by score alone, without an exchange test.
      if (Move m = NextBestCapture(mp)) return m;
      mp->stage = StageChecks;
      mp->index = 0;
      // Passing the capture targets as the excluded squares keeps captures already served from
      // returning as checks.
      GenChecks<Us>(pos, mp->moves, mp->targets);
      [[fallthrough]];
    case StageChecks:
      // The checks are served in generator order, unsorted.
      return NextListed(mp);

    case StagePrepared:
      // Nothing is skipped here, and the served fields must not be read, as this mode never passes
      // through ServeHash.
      if (Move m = mp->moves[mp->index]) {
        ++mp->index;
        return m;
      }
      return NoMove;

    case StageLowHash:
      mp->stage = StageLowGenCaptures;
      if (Move m = ServeHash<Us>(pos, mp)) return m;
      [[fallthrough]];
    case StageLowGenCaptures:
      mp->stage = StageLowCaptures;
      mp->index = 0;
      GenCaptures<Us>(pos, mp->moves, S::EnemyPieces(pos));
      [[fallthrough]];
    case StageLowCaptures:
      if (Move m = NextBestCapture(mp)) return m;
      mp->stage = StageLowChecks;
      mp->index = 0;
      // With all enemy pieces excluded, only checks to empty squares remain.
      GenChecks<Us>(pos, mp->moves, S::EnemyPieces(pos));
      [[fallthrough]];
    case StageLowChecks:
      if (Move m = NextListed(mp)) return m;
      mp->stage = StageGainMoves;
      mp->index = 0;
      GenGainMoves<Us>(pos, mp->moves, mp->margin);
      [[fallthrough]];
    case StageGainMoves:
      return NextListed(mp);

    default:
      return NoMove;
  }
}

// What a served move must be: playable here as far as the picker can tell, and
// never the hash move or a killer a second time (those leave the picker in the
// stage right after the one that served them).
template <Color Us>
bool ServedSoundly(const Position* pos, const MovePicker* mp, Move m) {
  // A prepared list is the caller's; right after the hash move no list exists yet.
  if (mp->stage == StagePrepared) return mp->index <= MaxMoves && (m == NoMove || IsPseudoLegal<Us>(pos, m));
  // The stage has already moved on, so the stage after a hash stage marks a hash move just served.
  // The index may still hold a leftover value then, and is not checked.
  const bool hashJustServed =
      mp->stage == StageGenCaptures || mp->stage == StageCheckGenCaptures || mp->stage == StageLowGenCaptures;
  if (mp->badCount > MaxMoves || (!hashJustServed && mp->index > MaxMoves)) return false;
  if (m == NoMove) return true;
  if (!IsPseudoLegal<Us>(pos, m)) return false;
  if (mp->servedHash && SameMove(m, mp->servedHash) && !hashJustServed) return false;
  if (mp->servedKiller1 && SameMove(m, mp->servedKiller1) && mp->stage != StageKiller1) return false;
  return !(mp->servedKiller2 && SameMove(m, mp->servedKiller2) && mp->stage != StageKiller2);
}

}  // namespace

template <Color Us>
Move NextMove(Position* pos, MovePicker* mp) {
  // The call stays outside the assert, so the picker still advances when assertions are compiled
  // out.
  const Move m = PickNext<Us>(pos, mp);
  assert(ServedSoundly<Us>(pos, mp, m));
  return m;
}

WIDE_CLONES Move* SortQuietMoves(Move* begin, Move* end, Move a, Move b, Move c) {
  // Room to round the count up to a whole number of vector lanes.
  Move kept[MaxMoves + 8];
  int n = 0;
  // The survivors are copied out first, because the sorted words are written back over the same
  // list.
  for (const Move* p = begin; p < end; ++p) {
    const Move m = *p;
    if ((a && SameMove(m, a)) || (b && SameMove(m, b)) || (c && SameMove(m, c))) continue;
    kept[n++] = m;
  }
  // Each word's place is the number of words ahead of it: larger ones, and equal ones met
  // earlier. Counting has no branch to mispredict, unlike inserting; one pass over a
  // padded list, so every count runs in whole vectors (the padding words, 0, are never ahead).
  const int padded = (n + 7) & ~7;
  // For example, 5 moves are padded to 8 words.
  for (int j = n; j < padded; ++j) kept[j] = NoMove;
  for (int i = 0; i < n; ++i) {
    const Move m = kept[i];
    int place = 0;
    // The words 5, 9, 5 get places 1, 0 and 2, giving 9, 5, 5. Without the tie term both fives
    // would land in place 1 and place 2 would keep an old word.
    for (int j = 0; j < padded; ++j) place += (kept[j] > m) | ((kept[j] == m) & (j < i));
    begin[place] = m;
  }
  begin[n] = NoMove;
  return begin + n;
}

Move NextMove(Position* pos, MovePicker* mp) {
  return pos->whiteToMove ? NextMove<White>(pos, mp) : NextMove<Black>(pos, mp);
}

bool IsPseudoLegal(const Position* pos, Move m) {
  return pos->whiteToMove ? IsPseudoLegal<White>(pos, m) : IsPseudoLegal<Black>(pos, m);
}

// The templates are defined in this source file, so both colours are instantiated here for callers
// elsewhere to link against.
template Move NextMove<White>(Position*, MovePicker*);
template Move NextMove<Black>(Position*, MovePicker*);
template bool IsPseudoLegal<White>(const Position*, Move);
template bool IsPseudoLegal<Black>(const Position*, Move);
